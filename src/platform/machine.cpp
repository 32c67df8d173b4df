// The machine: port decoding, interrupt delivery at the points the main flow allows, time.
#include "platform/machine.h"

#include <cstdio>
#include <ostream>

namespace platform {
namespace {

// Runs the simulated PC in one thread: the program calls in to reach ports, vectors and BIOS
// video, and interrupt handlers run as nested calls. Devices only raise requests at the interrupt
// controller; handlers are entered from sti or halt, while the interrupt flag is set. Time moves
// only in halt, one timer tick after another, with the host supplying the wait and the input
// between ticks. Code addresses map to routines through code_, keyed by segment and offset packed
// into 32 bits, and vectorRoutines_ caches the routine behind each vector, so a change to either
// must refresh that cache.
uint32_t key(FarPtr p) {
  return (static_cast<uint32_t>(p.segment) << 16) | p.offset;
}

std::string hex(FarPtr p) {
  char text[16];
  std::snprintf(text, sizeof text, "%04X:%04X", p.segment, p.offset);
  return text;
}

// With nothing delivered for this many ticks in a row the machine is stuck for good, as a PC
// whose timer handler never sends its end of interrupt.
constexpr int hungAfterTicks = 100000;

}  // namespace

Machine::Machine(Host& host, const MachineConfig& config)
    : host_(host),
      dos_(*this, config.currentDirectory, config.standardOutput, config.memoryFolder),
      runtime_(*this, config.heapLimitBytes) {
  code_[key(biosIret)] = std::make_unique<Routine>(Routine{"iret", [] {}});
  code_[key(biosTimerHandler)] =
      std::make_unique<Routine>(Routine{"biosTimer", [this] { biosTimer(); }});
  code_[key(biosKeyboardHandler)] =
      std::make_unique<Routine>(Routine{"biosKeyboard", [this] { biosKeyboard(); }});
  // The BIOS routines must be in code_ by now: routineAt gives null for an unknown address, and an
  // interrupt through a null entry throws.
  vectors_.fill(biosIret);
  vectorRoutines_.fill(routineAt(biosIret));
  vectors_[8] = biosTimerHandler;
  vectorRoutines_[8] = routineAt(biosTimerHandler);
  vectors_[9] = biosKeyboardHandler;
  vectorRoutines_[9] = routineAt(biosKeyboardHandler);
  gamePort_.attach(host_.joystickAttached());
  // This leaves inputTakenFor_ at 1, so the first halt, with ticks_ still 0, does not collect
  // input again.
  takeInput(0);
  takeInput(1);
}

uint8_t Machine::inbDecoded(uint16_t port) {
  const uint8_t value = readPort(port);
  if (traceReads_) {
    char text[24];
    std::snprintf(text, sizeof text, "in %02X %02X", port, value);
    trace(text);
  }
  return value;
}

uint8_t Machine::readPort(uint16_t port) {
  switch (port) {
    case Pic::commandPort:
      return pic_.inService();
    case Pic::maskPort:
      return pic_.readMask();
    case KeyboardController::dataPort:
      return keyboard_.readData();
    case KeyboardController::controlPort:
      return keyboard_.readControl();
    case Vga::dacDataPort:
      return vga_.readDacData();
    case GamePort::port:
      return gamePort_.read();
    case Opl::addressPort:
      return opl_.readStatus();
    case Opl::dataPort:
      return opl_.readData();
    default:
      return 0xFF;
  }
}

void Machine::outb(uint16_t port, uint8_t value) {
  if (trace_) {
    char text[24];
    std::snprintf(text, sizeof text, "out %02X %02X", port, value);
    trace(text);
  }
  switch (port) {
    case Pic::commandPort:
      pic_.writeCommand(value);
      break;
    case Pic::maskPort:
      pic_.writeMask(value);
      break;
    case Pit::controlPort:
      pit_.writeControl(value, nowClocks_);
      break;
    case Pit::channel0Port:
      pit_.writeCount(value, nowClocks_);
      break;
    case KeyboardController::controlPort:
      // The write may free the interface, so the next waiting byte is loaded at once and requests
      // IRQ 1; otherwise it would sit in the queue until another key arrived.
      keyboard_.writeControl(value);
      loadKeyboardByte();
      break;
    case Vga::dacWriteIndexPort:
      vga_.writeDacIndex(value);
      break;
    case Vga::dacReadIndexPort:
      vga_.writeDacReadIndex(value);
      break;
    case Vga::dacDataPort:
      vga_.writeDacData(value);
      break;
    case GamePort::port:
      gamePort_.write();
      break;
    case Opl::addressPort:
      opl_.writeAddress(value);
      break;
    // Stamped with the time of the tick the write falls in: time moves only at halts.
    case Opl::dataPort:
      host_.oplWrite(opl_.writeData(value, nowClocks_, ticks_));
      break;
    default:
      break;
  }
}

void Machine::int10(uint16_t ax) {
  if (trace_) {
    char text[16];
    std::snprintf(text, sizeof text, "int10 %04X", ax);
    trace(text);
  }
  if ((ax >> 8) == 0x00) vga_.setMode(static_cast<uint8_t>(ax));
}

// Offsets step by 0x10 from 0x0010 and wrap in 16 bits: the 4095th routine gets 0xFFF0, the 4096th
// 0x0000, and the 4097th takes 0x0010 again, replacing the first.
FarPtr Machine::defineCode(std::string name, std::function<void()> code) {
  const FarPtr address{programCodeSegment, nextCodeOffset_};
  nextCodeOffset_ = static_cast<uint16_t>(nextCodeOffset_ + 0x10);
  std::unique_ptr<Routine>& slot = code_[key(address)];
  // The replaced routine may be the one now running, and destroying its std::function would pull
  // the code from under it.
  if (slot) retired_.push_back(std::move(slot));
  slot = std::make_unique<Routine>(Routine{std::move(name), std::move(code)});
  const Routine* routine = slot.get();
  // Vectors already holding this address would otherwise keep pointing at the retired routine, or
  // at null if they were set before the code existed.
  for (int n = 0; n < 256; ++n)
    if (vectors_[n] == address) vectorRoutines_[n] = routine;
  return address;
}

const Machine::Routine* Machine::routineAt(FarPtr address) const {
  const auto it = code_.find(key(address));
  return it == code_.end() ? nullptr : it->second.get();
}

void Machine::callFar(FarPtr address) {
  enter(routineAt(address), address);
}

// Restoring the saved flag means that an sti or cli inside the routine does not outlast it.
void Machine::enter(const Routine* routine, FarPtr address) {
  if (!routine) throw MachineError("call to " + hex(address) + ", where there is no code");
  const bool saved = interruptsEnabled_;
  interruptsEnabled_ = false;  // the pushed flags are restored by the routine's IRET
  routine->code();
  interruptsEnabled_ = saved;
}

const std::string& Machine::codeName(FarPtr address) const {
  static const std::string none = "?";
  const Routine* routine = routineAt(address);
  return routine ? routine->name : none;
}

void Machine::setVector(uint8_t n, FarPtr handler) {
  if (trace_) {
    char text[24];
    std::snprintf(text, sizeof text, "setvec %02X ", n);
    trace(text + hex(handler) + " " + codeName(handler));
  }
  // An address without code is accepted here and caches null; the error comes only when an
  // interrupt uses the vector.
  vectors_[n] = handler;
  vectorRoutines_[n] = routineAt(handler);
}

void Machine::sti() {
  interruptsEnabled_ = true;
  deliverPending();
}

bool Machine::deliverOne() {
  if (!interruptsEnabled_) return false;
  const int line = pic_.deliverable();
  if (line < 0) return false;
  pic_.acknowledge(line);
  enter(vectorRoutines_[8 + line], vectors_[8 + line]);  // a vector to no code is reported there
  return true;
}

bool Machine::deliverPending() {
  bool any = false;
  while (deliverOne()) any = true;
  return any;
}

void Machine::halt() {
  interruptsEnabled_ = true;
  // Key bytes of the power-on input wait in the controller until the first halt, so that
  // what the program does before its first wait (re-enabling interrupts after measuring the
  // joystick) cannot decide which handler takes them. The game port shows its power-on
  // state at once: the calibration reads it.
  if (!keyboardOnline_) {
    keyboardOnline_ = true;
    loadKeyboardByte();
  }
  if (deliverPending()) return;
  for (int idle = 0; idle < hungAfterTicks; ++idle) {
    // With ticks_ and inputTakenFor_ both 1, the input for tick 2 is taken now. If a key interrupt
    // ends this halt, the next one finds 2 > 1 and goes on to the tick without collecting twice.
    if (inputTakenFor_ <= ticks_) {
      takeInput(ticks_ + 1);
      if (deliverPending()) return;
    }
    if (!pit_.running()) throw MachineError("the program halted with the interval timer stopped");
    host_.waitForTick(*this, pit_.nextTickClocks());
    // Machine time becomes the tick's due time, not the moment the host returned, so a late host
    // does not alter the stamps on OPL writes.
    nowClocks_ = pit_.nextTickClocks();
    pit_.tickTaken();
    ++ticks_;
    pic_.request(0);
    if (deliverPending()) return;
  }
  throw MachineError(
      "the machine stopped taking interrupts: a handler never acknowledged its interrupt");
}

void Machine::takeInput(uint32_t tick) {
  inputScratch_.clear();
  host_.collectInput(tick, inputScratch_);
  inputTakenFor_ = tick;
  for (InputEvent& event : inputScratch_) {
    // The tick asked for replaces whatever tick the host put in the event.
    event.tick = tick;
    deliverInput(event);
  }
}

void Machine::deliverInput(const InputEvent& event) {
  switch (event.kind) {
    case InputEvent::Kind::key:
      keyboard_.enqueue(event.byte);
      loadKeyboardByte();
      break;
    case InputEvent::Kind::stick:
      gamePort_.setStick(event.x, event.y);
      break;
    case InputEvent::Kind::buttons:
      gamePort_.setButtons(event.button1, event.button2);
      break;
  }
}

void Machine::loadKeyboardByte() {
  if (!keyboardOnline_) return;
  if (keyboard_.deliverNext()) pic_.request(1);
}

// Callers must check trace_ or traceReads_ first, as the pointer is null while no trace is set.
void Machine::trace(std::string entry) {
  trace_->push_back(std::move(entry));
}

void Machine::biosTimer() {
  // Time of day in ticks since midnight, wrapping after 24 hours.
  if (++biosTickCount_ >= 0x1800B0) biosTickCount_ = 0;
  outb(Pic::commandPort, Pic::nonSpecificEoi);
}

// Reads the key byte and drops it, then pulses bit 7: a control value of 0x00 is written as 0x80,
// then 0x00. The second write can load the next byte, whose interrupt waits until this handler has
// returned, because enter cleared the interrupt flag.
void Machine::biosKeyboard() {
  inb(KeyboardController::dataPort);
  const uint8_t control = inb(KeyboardController::controlPort);
  outb(KeyboardController::controlPort, control | KeyboardController::acknowledgeBit);
  outb(KeyboardController::controlPort, control);
  outb(Pic::commandPort, Pic::nonSpecificEoi);
}

}  // namespace platform
