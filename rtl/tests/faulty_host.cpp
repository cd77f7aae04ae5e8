/*
 * Stands in for the host's file services so that a chosen call can be made to fail or to write
 * short. The functions in the services table are static and reach the live object through active_,
 * which the constructor sets and the destructor clears, so they may run only during its lifetime.
 * Each one counts its call in enter, which looks for a fault registered by fail or shortWrite;
 * without one, the call normally goes on to the previously installed services. A fault must
 * therefore be registered before the call it names.
 */
#include "faulty_host.h"

#include <cstdlib>

namespace rtl_testing {

namespace host = rtl::host;

const host::FileServices FaultyHost::services{openExisting, createFile,  readBlock,
                                              writeBlock,   closeHandle, isCharacterDevice};

FaultyHost* FaultyHost::active_ = nullptr;

FaultyHost::FaultyHost() {
  if (active_ != nullptr) std::abort();  // one stand-in at a time
  active_ = this;
}

FaultyHost::~FaultyHost() { active_ = nullptr; }

void FaultyHost::fail(Service service, int call, std::uint16_t number) {
  faults_.push_back({service, call, number, std::nullopt});
}

void FaultyHost::shortWrite(int call, std::uint16_t accepted) {
  faults_.push_back({Service::writeBlock, call, 0, accepted});
}

// Calls are numbered separately for each service, and a call that fails uses up a number too. If
// two faults name the same call, the one registered first applies.
const FaultyHost::Fault* FaultyHost::enter(Service service) {
  const int call = ++calls_[static_cast<int>(service)];
  for (const Fault& fault : faults_) {
    if (fault.service == service && fault.call == call) return &fault;
  }
  return nullptr;
}

std::uint16_t FaultyHost::openExisting(const char* name, host::Handle& handle) {
  if (const Fault* fault = active_->enter(Service::openExisting)) return fault->number;
  return active_->installed_.previous().openExisting(name, handle);
}

std::uint16_t FaultyHost::createFile(const char* name, host::Handle& handle) {
  if (const Fault* fault = active_->enter(Service::createFile)) return fault->number;
  return active_->installed_.previous().createFile(name, handle);
}

std::uint16_t FaultyHost::readBlock(host::Handle handle, std::uint8_t* buffer, std::uint16_t size,
                                    std::uint16_t& count) {
  if (const Fault* fault = active_->enter(Service::readBlock)) return fault->number;
  return active_->installed_.previous().readBlock(handle, buffer, size, count);
}

std::uint16_t FaultyHost::writeBlock(host::Handle handle, const std::uint8_t* bytes,
                                     std::uint16_t count, std::uint16_t& written) {
  // Records the size asked for, even when the write then fails or is shortened.
  active_->writeCounts_.push_back(count);
  if (const Fault* fault = active_->enter(Service::writeBlock)) {
    if (!fault->accepted) return fault->number;
    // The host really writes the shortened count: with 128 bytes asked for and 100 accepted, it is
    // handed 100 and sets written itself.
    return active_->installed_.previous().writeBlock(handle, bytes, *fault->accepted, written);
  }
  return active_->installed_.previous().writeBlock(handle, bytes, count, written);
}

std::uint16_t FaultyHost::closeHandle(host::Handle handle) {
  active_->closed_.push_back(handle);
  const Fault* fault = active_->enter(Service::closeHandle);
  // The handle is released either way, as the host's close does.
  const std::uint16_t closed = active_->installed_.previous().closeHandle(handle);
  return fault != nullptr ? fault->number : closed;
}

std::uint16_t FaultyHost::isCharacterDevice(host::Handle handle, bool& characterDevice) {
  if (const Fault* fault = active_->enter(Service::device)) return fault->number;
  // A preset answer replaces the host's, but a registered fault comes before both.
  if (active_->deviceAnswer_) {
    characterDevice = *active_->deviceAnswer_;
    return 0;
  }
  return active_->installed_.previous().isCharacterDevice(handle, characterDevice);
}

}  // namespace rtl_testing
