// The PC as the engine sees it: ports, interrupt vectors and delivery, BIOS, DOS, runtime.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/far_ptr.h"
#include "platform/dos.h"
#include "platform/game_port.h"
#include "platform/host.h"
#include "platform/keyboard_controller.h"
#include "platform/opl.h"
#include "platform/pic.h"
#include "platform/pit.h"
#include "platform/runtime.h"
#include "platform/vga.h"

namespace platform {

struct MachineConfig {
  std::filesystem::path currentDirectory = ".";
  std::ostream* standardOutput = nullptr;  // where DOS writes; null discards
  // When given, DOS reads its files from here in place of currentDirectory (see Dos).
  std::shared_ptr<const MemoryFolder> memoryFolder = nullptr;
  uint32_t heapLimitBytes = Runtime::defaultHeapLimitBytes;
};

// A failure of the machine itself rather than of the program on it.
class MachineError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Machine {
 public:
  // Addresses of the BIOS's own handlers, found in the vectors at power-on.
  static constexpr FarPtr biosTimerHandler{0xF000, 0xFEA5};
  static constexpr FarPtr biosKeyboardHandler{0xF000, 0xE987};
  static constexpr FarPtr biosIret{0xF000, 0xFF53};
  static constexpr uint16_t programCodeSegment = 0x1000;

  explicit Machine(Host& host, const MachineConfig& config = {});
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // Port I/O. Reads of a port nothing answers give 0xFF. A write to the OPL2 data port goes
  // to the host, stamped with the time and number of the tick it falls in.
  uint8_t inb(uint16_t port) {
    // The OPL's ports answered here, with no call: the music reads them 42 times for every
    // register write, as its delays.
    if (!traceReads_) {
      if (port == Opl::addressPort) return opl_.readStatus();
      if (port == Opl::dataPort) return opl_.readData();
    }
    return inbDecoded(port);
  }
  void outb(uint16_t port, uint8_t value);

  // BIOS video service, INT 10h. Only AH = 00h (set mode AL) is provided.
  void int10(uint16_t ax);

  // Gives a routine of the program a code address, so that a vector or the exit slot can hold
  // it. Addresses are handed out in order, so they are the same on every run.
  FarPtr defineCode(std::string name, std::function<void()> code);
  // Enters the routine at `address` as an interrupt would (flags pushed, far call).
  void callFar(FarPtr address);
  const std::string& codeName(FarPtr address) const;

  // The interrupt vector table.
  FarPtr vector(uint8_t n) const { return vectors_[n]; }
  void setVector(uint8_t n, FarPtr handler);

  // CPU interrupt flag. sti takes every interrupt that is waiting.
  void cli() { interruptsEnabled_ = false; }
  void sti();
  bool interruptsEnabled() const { return interruptsEnabled_; }

  // The main flow enables interrupts and halts until at least one interrupt has been handled;
  // time passes only here. The input for tick T reaches the devices at the first halt after
  // tick T - 1's interrupt, before time moves on to tick T; the main flow always runs between
  // a tick's interrupt and the input that follows it. The input for ticks 0 and 1 reaches
  // them at power-on; its key bytes wait in the keyboard controller until the first halt.
  void halt();

  uint64_t nowClocks() const { return nowClocks_; }
  uint32_t ticks() const { return ticks_; }

  // Every device write, vector change and BIOS call, as text ("out 43 34", "setvec 08
  // 1000:0010 timerService", "int10 0013"), in order, while a trace is set; with `reads`, every
  // port read too ("in 388 06"), which shows the delays of a device's access sequence.
  void setTrace(std::vector<std::string>* trace, bool reads = false) {
    trace_ = trace;
    traceReads_ = trace != nullptr && reads;
  }
  // Hands an input event to its device at once (hosts do this only at tick boundaries).
  void deliverInput(const InputEvent& event);

  // The BIOS data the default timer handler keeps: ticks since midnight.
  uint32_t biosTickCount() const { return biosTickCount_; }

  Pic& pic() { return pic_; }
  Pit& pit() { return pit_; }
  const Pit& pit() const { return pit_; }
  KeyboardController& keyboard() { return keyboard_; }
  GamePort& gamePort() { return gamePort_; }
  const GamePort& gamePort() const { return gamePort_; }
  Vga& vga() { return vga_; }
  Opl& opl() { return opl_; }
  Dos& dos() { return dos_; }
  Runtime& runtime() { return runtime_; }
  const Vga& vga() const { return vga_; }

 private:
  struct Routine {
    std::string name;
    std::function<void()> code;
  };

  uint8_t inbDecoded(uint16_t port);
  uint8_t readPort(uint16_t port);
  const Routine* routineAt(FarPtr address) const;
  void enter(const Routine* routine, FarPtr address);
  bool deliverOne();
  bool deliverPending();
  void takeInput(uint32_t tick);
  void loadKeyboardByte();
  void trace(std::string entry);
  void biosTimer();
  void biosKeyboard();

  Host& host_;
  Pic pic_;
  Pit pit_;
  KeyboardController keyboard_;
  GamePort gamePort_;
  Vga vga_;
  Opl opl_;
  Dos dos_;
  Runtime runtime_;
  std::array<FarPtr, 256> vectors_{};
  // Each routine stays where it is while the machine lives, so one may run while it defines
  // code: one that a definition replaces (the addresses wrap after 4095) is kept in retired_.
  std::map<uint32_t, std::unique_ptr<Routine>> code_;
  std::vector<std::unique_ptr<Routine>> retired_;
  // The routine each vector reaches (null for none), found when the vector or the code is set,
  // so that delivering an interrupt looks nothing up.
  std::array<const Routine*, 256> vectorRoutines_{};
  uint16_t nextCodeOffset_ = 0x0010;
  bool interruptsEnabled_ = true;
  uint64_t nowClocks_ = 0;
  uint32_t ticks_ = 0;
  uint32_t biosTickCount_ = 0;
  std::vector<std::string>* trace_ = nullptr;
  bool traceReads_ = false;  // set only with trace_
  std::vector<InputEvent> inputScratch_;
  uint32_t inputTakenFor_ = 0;
  bool keyboardOnline_ = false;  // key bytes load into port 0x60 from the first halt on
};

}  // namespace platform
