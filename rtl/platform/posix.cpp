// The platform layer over POSIX. Every host call of the library is made
// here, and every host error leaves here as the system's number, through the
// one table below. Names that only some POSIX hosts have are used where
// they exist.
#include "platform.h"

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iterator>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#if defined(__linux__) && defined(__x86_64__)
#include <ucontext.h>
#define RTL_FAULT_ADDRESS_FROM_CONTEXT 1
#endif

#if defined(__ELF__)
// The first byte of the program image, where the linker provides it.
extern "C" __attribute__((weak)) char __executable_start;
#endif

namespace rtl::host {
namespace {

// ---------------------------------------------------------------------------
// Host errors onto the system's numbers. EIO depends on the direction of the
// call; every error not listed is a general failure.
// ---------------------------------------------------------------------------

struct ErrorMapping {
  int hostError;
  std::uint16_t number;
};

constexpr std::uint16_t generalFailure = 162;
constexpr std::uint16_t writeFault = 160;
constexpr std::uint16_t readFault = 161;

constexpr ErrorMapping errorTable[] = {
    {ENOENT, 2},
    {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},
    {EMFILE, 4},   {ENFILE, 4},
    {EACCES, 5},   {EPERM, 5},        {EISDIR, 5}, {ETXTBSY, 5}, {EEXIST, 5},
    {EBADF, 6},
    {ENOSPC, 101}, {EFBIG, 101},
#ifdef EDQUOT
    {EDQUOT, 101},
#endif
    {EROFS, 150},                                  // write-protected
    {ENXIO, 152},  {ENODEV, 152},                  // not ready
#ifdef ENOMEDIUM
    {ENOMEDIUM, 152},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, 157},                            // invalid media type
#endif
    {EPIPE, writeFault},
};

// ---------------------------------------------------------------------------
// The handlers.
// ---------------------------------------------------------------------------

constexpr int lastStandardHandle = 4;

volatile std::sig_atomic_t breakPending = 0;
HaltHooks haltHooks{};

constexpr int handledSignals[] = {SIGINT, SIGFPE, SIGPIPE, SIGXFSZ};
struct sigaction savedActions[std::size(handledSignals)];
bool armed = false;

extern "C" void onInterruptSignal(int) { breakPending = 1; }

// The address of the instruction that raised the signal, or 0 where the
// host does not give one.
std::uintptr_t faultingInstruction(const siginfo_t* info, void* context) {
#if defined(RTL_FAULT_ADDRESS_FROM_CONTEXT)
  (void)info;
  const auto* user = static_cast<const ucontext_t*>(context);
  return static_cast<std::uintptr_t>(user->uc_mcontext.gregs[REG_RIP]);
#else
  (void)context;
  // A signal that the processor raised carries the faulting address; one
  // sent by a process does not.
  return info->si_code > 0 ? reinterpret_cast<std::uintptr_t>(info->si_addr) : 0;
#endif
}

std::uintptr_t imageStart() {
#if defined(__ELF__)
  return reinterpret_cast<std::uintptr_t>(&__executable_start);
#else
  return 0;
#endif
}

extern "C" void onFloatingPointSignal(int, siginfo_t* info, void* context) {
  // The location of a division fault is the faulting instruction, counted
  // from the start of the program image: high and low 16 bits. Where the
  // host tells neither, the location is FFFF:FFFF, so that the report is
  // still written.
  const std::uintptr_t address = faultingInstruction(info, context);
  const std::uintptr_t base = imageStart();
  const std::uintptr_t offset =
      address != 0 && base != 0 && address >= base ? address - base : 0xFFFFFFFFu;
  haltHooks.onDivisionFault(static_cast<std::uint16_t>((offset >> 16) & 0xFFFFu),
                            static_cast<std::uint16_t>(offset & 0xFFFFu));
}

void install(int signalNumber, struct sigaction* saved) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  switch (signalNumber) {
    case SIGINT:
      // No SA_RESTART: a blocked host call returns EINTR and notices the break.
      action.sa_handler = onInterruptSignal;
      break;
    case SIGFPE:
      action.sa_sigaction = onFloatingPointSignal;
      action.sa_flags = SA_SIGINFO;
      break;
    default:
      action.sa_handler = SIG_IGN;
      break;
  }
  sigaction(signalNumber, &action, saved);
}

// Called at the start of a host call and whenever one is interrupted: a
// pending break ends the run here, inside the call.
void noticeBreak() {
  if (breakPending != 0) haltHooks.onBreak();
}

// Runs one host call, retrying it when interrupted.
template <typename Call>
long retrying(Call call) {
  for (;;) {
    noticeBreak();
    const long result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

std::uint16_t systemErrorNumber(int hostError, Direction direction) {
  if (hostError == EIO) {
    switch (direction) {
      case Direction::read: return readFault;
      case Direction::write: return writeFault;
      default: return generalFailure;
    }
  }
  for (const ErrorMapping& mapping : errorTable) {
    if (mapping.hostError == hostError) return mapping.number;
  }
  return generalFailure;
}

bool isStandardHandle(Handle handle) { return handle <= lastStandardHandle; }

void openStandardHandles() {
  for (int fd = STDERR_FILENO + 1; fd <= lastStandardHandle; ++fd) {
    if (::fcntl(fd, F_GETFD) >= 0) continue;  // inherited: it is the process's own
    const int opened = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (opened >= 0 && opened != fd) {
      if (::dup2(opened, fd) == fd) ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      ::close(opened);
    }
  }
}

std::uint16_t openExisting(const char* name, Handle& handle) {
  const long fd = retrying([&] { return long{::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC)}; });
  if (fd < 0) return systemErrorNumber(errno, Direction::open);
  struct stat status {};
  if (::fstat(static_cast<int>(fd), &status) == 0 && S_ISDIR(status.st_mode)) {
    ::close(static_cast<int>(fd));  // a directory is no file to read
    return systemErrorNumber(EISDIR, Direction::open);
  }
  handle = static_cast<Handle>(fd);
  return 0;
}

std::uint16_t createFile(const char* name, Handle& handle) {
  const long fd = retrying([&] {
    return long{::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666)};
  });
  if (fd < 0) return systemErrorNumber(errno, Direction::open);
  handle = static_cast<Handle>(fd);
  return 0;
}

std::uint16_t readBlock(Handle handle, std::uint8_t* buffer, std::uint16_t size,
                        std::uint16_t& count) {
  const long got = retrying([&] { return long{::read(handle, buffer, size)}; });
  if (got < 0) {
    count = 0;
    return systemErrorNumber(errno, Direction::read);
  }
  count = static_cast<std::uint16_t>(got);
  return 0;
}

std::uint16_t writeBlock(Handle handle, const std::uint8_t* bytes, std::uint16_t count,
                         std::uint16_t& written) {
  if (count == 0) {
    written = 0;
    return 0;
  }
  const long put = retrying([&] { return long{::write(handle, bytes, count)}; });
  if (put < 0) {
    written = 0;
    return systemErrorNumber(errno, Direction::write);
  }
  written = static_cast<std::uint16_t>(put);
  return 0;
}

std::uint16_t closeHandle(Handle handle) {
  noticeBreak();
  // A close is never retried: the handle is gone even when it reports EINTR.
  if (::close(handle) != 0 && errno != EINTR) return systemErrorNumber(errno, Direction::close);
  return 0;
}

std::uint16_t isCharacterDevice(Handle handle, bool& characterDevice) {
  struct stat status {};
  if (::fstat(handle, &status) != 0) return systemErrorNumber(errno, Direction::open);
  characterDevice = !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
  return 0;
}

void writeConsoleByte(std::uint8_t byte) {
  while (::write(STDOUT_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

void exitProcess(std::uint16_t exitCode) { ::_exit(exitCode & 0xFF); }

void armHandlers(const HaltHooks& hooks) {
  haltHooks = hooks;
  breakPending = 0;
  for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
    install(handledSignals[i], &savedActions[i]);
  }
  armed = true;
}

void restoreHandlers() {
  if (!armed) return;
  for (std::size_t i = 0; i < std::size(handledSignals); ++i) {
    sigaction(handledSignals[i], &savedActions[i], nullptr);
  }
  armed = false;
}

void holdBreak() {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, nullptr);
}

}  // namespace rtl::host
