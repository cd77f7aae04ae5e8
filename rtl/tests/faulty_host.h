// A test's stand-in for the host's file services: a layer over the table
// in place when it is made (the real host, or a memory host made before
// it). Every call goes to that table and is counted, except the calls that
// the test has marked to fail on cue (the Nth call of a service fails with
// a number, or a write takes fewer bytes), and the device question can be
// given any answer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "memory_host.h"
#include "rtl/platform.h"

namespace rtl_testing {

enum class Service { openExisting, createFile, readBlock, writeBlock, closeHandle, device, count };

class FaultyHost {
 public:
  // Replaces the library's table of file services for the lifetime of the
  // object; the table it replaced is put back at its end.
  FaultyHost();
  ~FaultyHost();
  FaultyHost(const FaultyHost&) = delete;
  FaultyHost& operator=(const FaultyHost&) = delete;

  // The call-th call (counted from 1) of the service fails with the number.
  void fail(Service service, int call, std::uint16_t number);
  // The next call of the service fails with the number.
  void failNext(Service service, std::uint16_t number) {
    fail(service, calls(service) + 1, number);
  }
  // The call-th write is taken only in part: the host accepts this many bytes.
  void shortWrite(int call, std::uint16_t accepted);
  // From now on the device question answers this for every handle.
  void answerDevice(bool characterDevice) { deviceAnswer_ = characterDevice; }

  int calls(Service service) const { return calls_[static_cast<int>(service)]; }
  // The handles the library asked the host to close, in order.
  const std::vector<rtl::host::Handle>& closedHandles() const { return closed_; }
  // The byte counts the library handed to writeBlock, in order.
  const std::vector<std::uint16_t>& writeCounts() const { return writeCounts_; }

 private:
  struct Fault {
    Service service;
    int call;
    std::uint16_t number;
    std::optional<std::uint16_t> accepted;
  };

  // Counts the call and gives the fault planned for it, if any.
  const Fault* enter(Service service);

  static std::uint16_t openExisting(const char* name, rtl::host::Handle& handle);
  static std::uint16_t createFile(const char* name, rtl::host::Handle& handle);
  static std::uint16_t readBlock(rtl::host::Handle handle, std::uint8_t* buffer, std::uint16_t size,
                                 std::uint16_t& count);
  static std::uint16_t writeBlock(rtl::host::Handle handle, const std::uint8_t* bytes,
                                  std::uint16_t count, std::uint16_t& written);
  static std::uint16_t closeHandle(rtl::host::Handle handle);
  static std::uint16_t isCharacterDevice(rtl::host::Handle handle, bool& characterDevice);

  static const rtl::host::FileServices services;
  static FaultyHost* active_;
  rtl::memory::InstalledServices installed_{services};
  std::vector<Fault> faults_;
  int calls_[static_cast<int>(Service::count)] = {};
  std::vector<rtl::host::Handle> closed_;
  std::vector<std::uint16_t> writeCounts_;
  std::optional<bool> deviceAnswer_;
};

}  // namespace rtl_testing
