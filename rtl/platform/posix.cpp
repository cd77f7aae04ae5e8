// The platform layer over POSIX. Every host call of the library is made
// here, and every host error leaves here as the system's number, through the
// one table below. Names that only some POSIX hosts have are used where
// they exist.
#include "rtl/platform/host.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstddef>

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
// Host errors onto the system's numbers. EIO depends on the kind of the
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
    {ENOENT, 2},         {ENOTDIR, 3},  {ENAMETOOLONG, 3}, {ELOOP, 3},   {EMFILE, 4},
    {ENFILE, 4},         {EACCES, 5},   {EPERM, 5},        {EISDIR, 5},  {ETXTBSY, 5},
    {EEXIST, 5},         {EBADF, 6},    {ENOSPC, 101},     {EFBIG, 101},
#ifdef EDQUOT
    {EDQUOT, 101},
#endif
    {EROFS, 150},                        // write-protected
    {ENXIO, 152},        {ENODEV, 152},  // not ready
#ifdef ENOMEDIUM
    {ENOMEDIUM, 152},
#endif
#ifdef EMEDIUMTYPE
    {EMEDIUMTYPE, 157},  // invalid media type
#endif
    {EPIPE, writeFault},
};

// ---------------------------------------------------------------------------
// The handlers and the break.
//
// A break takes effect only inside a host call. While the library is inside
// one, the break handler itself runs the break halt, so that no break can
// fall between the test for a pending break and a call that then waits for
// data; outside the calls it only marks the break pending, and the next
// host call ends the run as it enters. Every step of the break halt is
// async-signal-safe.
// ---------------------------------------------------------------------------

constexpr int lastStandardHandle = 4;

volatile std::sig_atomic_t breakPending = 0;
volatile std::sig_atomic_t insideHostCall = 0;
HaltHooks haltHooks{};

// The handlers that the halt puts back. SIGPIPE and SIGXFSZ are not among
// them: they stay ignored until the process ends, so that the report, too,
// meets a closed pipe or the file-size limit as an error and not as a
// signal that ends the process.
struct SavedAction {
  int signalNumber;
  struct sigaction action;
  bool replaced;
};
SavedAction savedActions[] = {{SIGINT, {}, false}, {SIGFPE, {}, false}};
constexpr int ignoredSignals[] = {SIGPIPE, SIGXFSZ};

extern "C" void onInterruptSignal(int) {
  if (insideHostCall != 0) haltHooks.onBreak();
  breakPending = 1;
}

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
  // host tells neither, or the instruction lies outside the first 4 GiB of
  // the image, the location is FFFF:FFFF, so that the report is still
  // written.
  constexpr std::uintptr_t unknown = 0xFFFFFFFFu;
  const std::uintptr_t address = faultingInstruction(info, context);
  const std::uintptr_t base = imageStart();
  const std::uintptr_t offset =
      address != 0 && base != 0 && address >= base && address - base < unknown ? address - base
                                                                               : unknown;
  haltHooks.onDivisionFault(static_cast<std::uint16_t>((offset >> 16) & 0xFFFFu),
                            static_cast<std::uint16_t>(offset & 0xFFFFu));
}

bool isIgnored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

void replaceAction(SavedAction& saved) {
  struct sigaction action {};
  sigemptyset(&action.sa_mask);
  if (saved.signalNumber == SIGINT) {
    // Inside a host call the handler ends the run; no SA_RESTART, so that
    // any other call it interrupts returns rather than waits on.
    action.sa_handler = onInterruptSignal;
  } else {
    action.sa_sigaction = onFloatingPointSignal;
    action.sa_flags = SA_SIGINFO;
  }
  saved.replaced = sigaction(saved.signalNumber, &action, &saved.action) == 0;
  // A caller that started the run with the break ignored (a background
  // job) has taken the break key away from it: the ignoring goes back at
  // once, and a break that came in between is dropped, as an ignored one
  // is. No host call runs before this, so that break has ended nothing.
  if (saved.signalNumber == SIGINT && saved.replaced && isIgnored(saved.action)) {
    sigaction(SIGINT, &saved.action, nullptr);
    saved.replaced = false;
    breakPending = 0;
  }
}

// The span of one host call: the break halt runs from its start to its end.
class HostCall {
 public:
  HostCall() {
    insideHostCall = 1;
    std::atomic_signal_fence(std::memory_order_seq_cst);
    if (breakPending != 0) haltHooks.onBreak();
  }
  ~HostCall() {
    std::atomic_signal_fence(std::memory_order_seq_cst);
    insideHostCall = 0;
  }
  HostCall(const HostCall&) = delete;
  HostCall& operator=(const HostCall&) = delete;
};

// Runs one system call, repeating it when it is interrupted by a signal
// other than the break (the break has ended the run inside the call).
template <typename Call>
long retrying(Call call) {
  for (;;) {
    const long result = call();
    if (result >= 0 || errno != EINTR) return result;
  }
}

}  // namespace

std::uint16_t systemErrorNumber(int hostError, FailedCall call) {
  if (hostError == EIO) {
    switch (call) {
      case FailedCall::read: return readFault;
      case FailedCall::write: return writeFault;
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
  // Every free handle up to the last standard one is held on the null
  // device, so that a file of the program never gets one of them. An open
  // gets the lowest free handle: the null device is opened until it lands
  // above the standard handles, which are then all held, and that last
  // handle is given back. Handles the process was given stay as they are.
  // When the null device cannot be opened, the free handles stay free.
  for (;;) {
    const int opened = ::open("/dev/null", O_RDWR | O_CLOEXEC);
    if (opened < 0) return;
    if (opened > lastStandardHandle) {
      ::close(opened);
      return;
    }
  }
}

// The file services, reached only through the table below.
namespace {

std::uint16_t openExisting(const char* name, Handle& handle) {
  const HostCall call;
  const long fd = retrying([&] { return long{::open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC)}; });
  if (fd < 0) return systemErrorNumber(errno, FailedCall::open);
  // A directory is no file to read; a file whose kind cannot be told is
  // not opened either.
  struct stat status {};
  int refused = 0;
  if (retrying([&] { return long{::fstat(static_cast<int>(fd), &status)}; }) != 0) {
    refused = errno;
  } else if (S_ISDIR(status.st_mode)) {
    refused = EISDIR;
  }
  if (refused != 0) {
    ::close(static_cast<int>(fd));
    return systemErrorNumber(refused, FailedCall::open);
  }
  handle = static_cast<Handle>(fd);
  return 0;
}

std::uint16_t createFile(const char* name, Handle& handle) {
  const HostCall call;
  // An existing disk file without any write permission bit is read-only:
  // it is refused, for every user, and left as it is.
  struct stat status {};
  if (retrying([&] { return long{::stat(name, &status)}; }) == 0) {
    if (S_ISREG(status.st_mode) && (status.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
      return systemErrorNumber(EACCES, FailedCall::open);
    }
  } else if (errno != ENOENT) {
    return systemErrorNumber(errno, FailedCall::open);
  }
  const long fd = retrying([&] {
    return long{::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_NOCTTY | O_CLOEXEC, 0666)};
  });
  if (fd < 0) return systemErrorNumber(errno, FailedCall::open);
  handle = static_cast<Handle>(fd);
  return 0;
}

std::uint16_t readBlock(Handle handle, std::uint8_t* buffer, std::uint16_t size,
                        std::uint16_t& count) {
  const HostCall call;
  const long got = retrying([&] { return long{::read(handle, buffer, size)}; });
  if (got < 0) {
    count = 0;
    return systemErrorNumber(errno, FailedCall::read);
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
  const HostCall call;
  const long put = retrying([&] { return long{::write(handle, bytes, count)}; });
  if (put < 0) {
    written = 0;
    return systemErrorNumber(errno, FailedCall::write);
  }
  written = static_cast<std::uint16_t>(put);
  return 0;
}

std::uint16_t closeHandle(Handle handle) {
  const HostCall call;
  // A close is never repeated: the handle is gone even when it reports EINTR.
  if (::close(handle) != 0 && errno != EINTR) return systemErrorNumber(errno, FailedCall::close);
  return 0;
}

std::uint16_t isCharacterDevice(Handle handle, bool& characterDevice) {
  const HostCall call;
  struct stat status {};
  if (retrying([&] { return long{::fstat(handle, &status)}; }) != 0) {
    return systemErrorNumber(errno, FailedCall::open);
  }
  characterDevice = !(S_ISREG(status.st_mode) || S_ISBLK(status.st_mode));
  return 0;
}

constexpr FileServices realHost{openExisting, createFile,  readBlock,
                                writeBlock,   closeHandle, isCharacterDevice};
}  // namespace
constinit const FileServices hostFileServices = realHost;
constinit FileServices fileServices = realHost;

void writeConsoleByte(std::uint8_t byte) {
  while (::write(STDOUT_FILENO, &byte, 1) < 0 && errno == EINTR) {
  }
}

void exitProcess(std::uint16_t exitCode) { ::_exit(exitCode & 0xFF); }

void armHandlers(const HaltHooks& hooks) {
  haltHooks = hooks;
  breakPending = 0;
  insideHostCall = 0;
  for (SavedAction& saved : savedActions) replaceAction(saved);
  struct sigaction ignore {};
  sigemptyset(&ignore.sa_mask);
  ignore.sa_handler = SIG_IGN;
  for (const int signalNumber : ignoredSignals) sigaction(signalNumber, &ignore, nullptr);
}

void restoreHandlers() {
  for (SavedAction& saved : savedActions) {
    if (saved.replaced) sigaction(saved.signalNumber, &saved.action, nullptr);
    saved.replaced = false;
  }
}

void holdBreak() {
  sigset_t interrupt;
  sigemptyset(&interrupt);
  sigaddset(&interrupt, SIGINT);
  sigprocmask(SIG_BLOCK, &interrupt, nullptr);
}

}  // namespace rtl::host
