#include "platform/terminal/batch_platform.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>

#include "platform/fatal_screen.h"
#include "platform/platform.h"
#include "platform/temporary_names.h"
#include "platform/terminal/host_heap.h"
#include "platform/terminal/printer_port.h"

extern char** environ;

namespace platform {

namespace {

class HeadlessPlatform : public Platform {
 public:
  explicit HeadlessPlatform(const HeadlessProgram& program) : program_(program) {
    std::memset(text_, 0, sizeof text_);
    printer_ = terminal::MakePrinterPortFromEnvironment();
  }

  uint8_t* TextMemory() override { return text_; }
  int VideoKind() override { return 2; }
  void SetCursor(int row, int col) override {
    row_ = row;
    col_ = col;
  }
  void GetCursor(int& row, int& col) override {
    row = row_;
    col = col_;
  }
  void SetCursorShape(int, int) override {}
  void Flush() override {}

  // Nothing in a batch run may wait for a key: there is nobody to press one. The run
  // stops with a message rather than hang.
  Key ReadKey() override {
    std::fprintf(stderr, "%s: a key was asked for in a run without a terminal\n",
                 program_.name.c_str());
    Exit(70);
    std::abort();  // Exit does not come back
  }
  bool KeyPressed() override { return false; }

  Clock Now() override {
    timespec ts;
    clock_gettime(CLOCK_REALTIME, &ts);
    Clock c = LocalClock(ts.tv_sec);
    c.hundredths = static_cast<uint16_t>(ts.tv_nsec / 10000000);
    return c;
  }
  uint32_t TimeOfDay() override {
    Clock c = Now();
    return ((c.hour * 60u + c.minute) * 60u + c.second) * 100u + c.hundredths;
  }
  void Delay(unsigned milliseconds) override {
    timespec ts{static_cast<time_t>(milliseconds / 1000),
                static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
  }
  // No speaker and no bell: nobody hears them.
  void Sound(unsigned) override {}
  void NoSound() override {}

  uint8_t PrinterStatus() override { return printer_->Status(); }
  uint8_t PrinterWrite(uint8_t byte) override { return printer_->Write(byte); }
  void PrinterEndJob() override { printer_->EndJob(); }
  void PrinterStartReport() override { printer_->StartReport(); }
  uint8_t PrinterJobStatus(bool waitForRunning) override {
    return printer_->JobStatus(waitForRunning);
  }
  void PrinterGiveUp() override { printer_->GiveUp(); }

  void* Allocate(std::size_t bytes) override { return heap_.Allocate(bytes); }
  void Release(void* block, std::size_t bytes) override { heap_.Release(block, bytes); }
  std::size_t FreeMemory() override { return heap_.FreeMemory(); }

  std::vector<std::string> Environment() override {
    std::vector<std::string> env;
    for (char** e = environ; e && *e; ++e) env.emplace_back(*e);
    return env;
  }
  // No shell is started without a terminal.
  bool RunChild(const std::string&, const std::vector<std::string>&) override { return false; }

  [[noreturn]] void Exit(int code) override {
    std::vector<std::string> fatal = FatalScreenLines(text_);
    for (const std::string& line : fatal)
      std::fprintf(stderr, "%s: %s\n", program_.name.c_str(), line.c_str());
    // The fatal-error screen ends every program with 1; the program says what it means.
    if (!fatal.empty()) code = program_.fatalExitCode;
    printer_->Close();
    // A report that never reached the printer is a run that could not print.
    if (code == 0 && printer_->LostOutput()) code = 3;
    heap_.ReleaseAll();
    if (std::fflush(stdout) != 0 && code == 0) code = 3;
    std::exit(code);
  }

 private:
  HeadlessProgram program_;
  uint8_t text_[kScreenBytes];
  int row_ = 25, col_ = 0;
  std::unique_ptr<terminal::PrinterPort> printer_;
  terminal::HostHeap heap_;
};

}  // namespace

void RunWithoutTerminal(int argc, char** argv, const HeadlessProgram& program,
                        void (*run)(const std::vector<std::string>& hostArgs)) {
  // A reader that went away is a write error to report, not a signal that ends the run.
  std::signal(SIGPIPE, SIG_IGN);
  // So does a file that grows past the size limit (EFBIG): the run removes what it
  // wrote and ends with its exit code for disk trouble.
  std::signal(SIGXFSZ, SIG_IGN);
  // A run that a signal stops removes the files it was writing.
  RemoveTemporariesOnTermination();
  static HeadlessPlatform headless(program);
  SetCurrent(&headless);
  run(std::vector<std::string>(argv + 1, argv + argc));
  headless.Exit(0);
}

void RunWithoutTerminal(int argc, char** argv,
                        void (*run)(const std::vector<std::string>& hostArgs)) {
  std::string name = argc > 0 && argv[0] ? argv[0] : "";
  name.erase(0, name.find_last_of('/') + 1);
  RunWithoutTerminal(argc, argv, HeadlessProgram{name, 1}, run);
}

}  // namespace platform
