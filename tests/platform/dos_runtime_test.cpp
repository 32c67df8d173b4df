// DOS files and printing, the heap, the termination sequence and the fatal-error report.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>
#include <sstream>

#include "hosts/headless/headless_host.h"
#include "platform/machine.h"
#include "support/test_level.h"

namespace platform {
namespace {

// Runs a machine's DOS calls and runtime against real files and checks what comes back. The
// machine's current directory is a fresh temporary one, so files a test puts there are the ones
// open finds by bare name. Printed strings and error reports both end up in out. A runtime error
// or a halt inside run does not end the test: run returns its code.
class DosTest : public ::testing::Test {
 protected:
  // Declared before machine, which takes this path and a pointer to out when it is built;
  // destruction runs in reverse, so machine goes first.
  testing_support::TempDir dir;
  std::ostringstream out;
  hosts::HeadlessHost host;
  Machine machine{host, {.currentDirectory = dir.path(), .standardOutput = &out}};
};

TEST_F(DosTest, PrintStringStopsAtTheDollarSign) {
  machine.dos().printString("Hello\r\n$ not this");
  EXPECT_EQ(out.str(), "Hello\r\n");
}

TEST_F(DosTest, OpenReportsDosErrorCodes) {
  EXPECT_EQ(machine.dos().open("MISSING.DAT", DosAccess::read).error, DosError::fileNotFound);
  // A missing directory on the way has its own code, distinct from a missing file in an existing
  // directory.
  EXPECT_EQ(machine.dos().open("NODIR\\MISSING.DAT", DosAccess::read).error,
            DosError::pathNotFound);
  std::filesystem::create_directory(dir.path() / "SUB");
  EXPECT_EQ(machine.dos().open("SUB", DosAccess::read).error, DosError::accessDenied);
  // A FIFO with no writer would block the open for ever: it is refused as no regular file.
  ASSERT_EQ(mkfifo((dir.path() / "PIPE.DAT").c_str(), 0600), 0);
  EXPECT_EQ(machine.dos().open("PIPE.DAT", DosAccess::read).error, DosError::accessDenied);
  EXPECT_EQ(machine.dos().open("/dev/zero", DosAccess::read).error, DosError::accessDenied);
}

TEST_F(DosTest, ReadsFilesWhoseNamesDifferInCase) {
  // Stored in lower case and opened in upper case, so the lookup must ignore case even where the
  // file system does not.
  testing_support::writeFile(dir.path() / "editor.dat", {1, 2, 3, 4, 5});
  auto opened = machine.dos().open("EDITOR.DAT", DosAccess::read);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(machine.dos().fileSize(opened.value).value, 5u);
  uint8_t buffer[8] = {};
  auto got = machine.dos().read(opened.value, buffer, 8);
  ASSERT_TRUE(got.ok());
  EXPECT_EQ(got.value, 5);  // a short read is no error for DOS
  EXPECT_EQ(buffer[4], 5);
  EXPECT_EQ(machine.dos().read(opened.value, buffer, 8).value, 0);
  EXPECT_EQ(machine.dos().close(opened.value), DosError::none);
  EXPECT_EQ(machine.dos().close(opened.value), DosError::invalidHandle);
  EXPECT_EQ(machine.dos().openFiles(), 0u);
}

// A folder in memory answers as a folder on disk does: names case-blind, reads in pieces to
// the end, the same error codes, and the disk's folder never looked at.
TEST_F(DosTest, AMemoryFolderReadsAndRefusesAsAFolderOnDisk) {
  testing_support::writeFile(dir.path() / "OTHER.DAT", {9});
  auto folder = std::make_shared<MemoryFolder>(
      MemoryFolder{{"EDITOR.DAT", {1, 2, 3, 4, 5}}, {"SPRITELIB.DAT", {}}});
  Machine inMemory{host, {.currentDirectory = dir.path(), .memoryFolder = folder}};
  Dos& dos = inMemory.dos();
  auto opened = dos.open("editor.dat", DosAccess::read);
  ASSERT_TRUE(opened.ok());
  EXPECT_EQ(dos.fileSize(opened.value).value, 5u);
  uint8_t buffer[8] = {};
  EXPECT_EQ(dos.read(opened.value, buffer, 3).value, 3);
  EXPECT_EQ(dos.read(opened.value, buffer + 3, 8).value, 2);  // a short read, no error
  EXPECT_EQ(dos.read(opened.value, buffer, 8).value, 0);
  EXPECT_EQ(std::vector<uint8_t>(buffer, buffer + 5), (std::vector<uint8_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(dos.close(opened.value), DosError::none);
  EXPECT_EQ(dos.read(opened.value, buffer, 1).error, DosError::invalidHandle);

  const struct {
    const char* name;
    DosAccess access;
    DosError error;
  } refusals[] = {
      {"OTHER.DAT", DosAccess::read, DosError::fileNotFound},  // on disk, not in the folder
      {"SUB\\EDITOR.DAT", DosAccess::read, DosError::pathNotFound},
      {"EDITOR.DAT", DosAccess::write, DosError::accessDenied},
      {"EDITOR.DAT", DosAccess::readWrite, DosError::accessDenied},
  };
  for (const auto& r : refusals) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(dos.open(r.name, r.access).error, r.error);
  }
  // Handles run out as they do for files on disk.
  for (int i = 0; i < 15; ++i) ASSERT_TRUE(dos.open("SPRITELIB.DAT", DosAccess::read).ok());
  EXPECT_EQ(dos.open("SPRITELIB.DAT", DosAccess::read).error, DosError::tooManyOpenFiles);
}

TEST_F(DosTest, HeapHasALimitAndExhaustionIsError203) {
  machine.runtime().setHeapLimit(1000);
  uint8_t* a = machine.runtime().allocate(600, {});
  EXPECT_EQ(a[599], 0);
  // 600 bytes are already taken, so 600 more would make 1200 against the limit of 1000. The call's
  // second argument is the address the report prints.
  const int code = machine.runtime().run([&] {
    machine.runtime().allocate(600, {0x1000, 0x0042});
  });
  EXPECT_EQ(code, 203);
  EXPECT_EQ(out.str(), "Runtime error 203 at 1000:0042.\r\n");
  machine.runtime().release(a);
  EXPECT_EQ(machine.runtime().heapUsed(), 0u);
}

TEST_F(DosTest, TerminationRunsEveryExitProcedureNewestFirstThenTheReport) {
  Runtime& rt = machine.runtime();
  std::vector<std::string> order;
  const FarPtr first = machine.defineCode("first", [&] { order.push_back("first"); });
  FarPtr saved;
  const FarPtr second = machine.defineCode("second", [&] {
    order.push_back("second");
    rt.exitSlot = saved;  // hands on to the procedure registered before it
  });
  const int code = rt.run([&] {
    rt.exitSlot = first;
    // The slot holds a single procedure, so this copy must be taken before the next line
    // overwrites it; without it first would never run.
    saved = rt.exitSlot;
    rt.exitSlot = second;
    core::raiseRuntimeError(RuntimeError::rangeCheck, {0x1234, 0xABCD});
  });
  EXPECT_EQ(code, 201);
  EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
  // The procedure first leaves the slot alone, so null here means termination itself empties it.
  EXPECT_TRUE(rt.exitSlot.isNull());
  EXPECT_EQ(out.str(), "Runtime error 201 at 1234:ABCD.\r\n");
}

TEST_F(DosTest, NormalEndPrintsNoReport) {
  EXPECT_EQ(machine.runtime().run([] {}), 0);
  EXPECT_EQ(machine.runtime().run([&] { machine.runtime().halt(7); }), 7);
  EXPECT_EQ(out.str(), "");
}

// The main program in parts: the parts after the one that ended it never run, and the end
// runs the exit procedure and the report once, with the code of that part's end.
TEST_F(DosTest, AProgramInPartsStopsAtItsEndAndTerminatesOnce) {
  Runtime& rt = machine.runtime();
  int exits = 0;
  const FarPtr exitProcedure = machine.defineCode("exit", [&] { ++exits; });
  struct Case {
    const char* what;
    std::function<void()> ending;  // the second part's end
    int code;
    const char* report;
  };
  const Case cases[] = {
      {"halt", [&] { rt.halt(3); }, 3, ""},
      {"runtime error",
       [] {
         core::raiseRuntimeError(RuntimeError::rangeCheck, {0x1000, 0x0020});
       },
       201, "Runtime error 201 at 1000:0020.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    out.str("");
    exits = 0;
    std::vector<int> ran;
    EXPECT_TRUE(rt.runPart([&] {
      rt.exitSlot = exitProcedure;
      ran.push_back(1);
    }));
    EXPECT_FALSE(rt.runPart([&] {
      ran.push_back(2);
      c.ending();
      ran.push_back(-2);  // never reached
    }));
    EXPECT_FALSE(rt.runPart([&] { ran.push_back(3); }));
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(exits, 0);  // nothing terminates before end()
    EXPECT_EQ(rt.end(), c.code);
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(out.str(), c.report);
    EXPECT_EQ(rt.lastTermination().exitCode, c.code);
  }
  // After an end the runtime runs a program again from its first part.
  EXPECT_TRUE(rt.runPart([] {}));
  EXPECT_EQ(rt.end(), 0);
}

TEST_F(DosTest, RandomIsUnseededUniformAndBelowItsBound) {
  hosts::HeadlessHost otherHost;
  Machine other(otherHost);
  std::array<int, 64> counts{};
  for (int i = 0; i < 64000; ++i) {
    const uint16_t a = machine.runtime().random(64);
    ASSERT_EQ(a, other.runtime().random(64));  // same sequence on every run
    ASSERT_LT(a, 64);
    ++counts[a];
  }
  // 64000 draws over 64 values average 1000 each.
  for (int c : counts) EXPECT_NEAR(c, 1000, 200);
  EXPECT_EQ(machine.runtime().random(0), 0);
}

}  // namespace
}  // namespace platform
