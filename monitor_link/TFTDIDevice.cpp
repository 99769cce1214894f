/*
 * Drives one USB serial cable through a backend: it lists devices and filters them by the link's
 * masks, opens one by index, serial, description or location, and moves bytes between the cable's
 * channel and a local buffer. Each open records a nonzero token as handle, the location and the
 * serial number (from the cable's memory, else from the list), which the hot-plug handlers compare
 * events against. HandleRemoval, HandleArrival and ReopenFailed move the removed, wantsOpen,
 * present and attached flags so a pulled cable is recognised when it returns; the reopen itself is
 * left to the caller.
 */
#include "monitor_link/TFTDIDevice.h"

#include "monitor_link/LinkLog.h"

#include <charconv>
#include <cstdio>

#include <fnmatch.h>

namespace m2link {

using namespace std::chrono_literals;

namespace {

// How long a listed cable may take to show its serial number, and how often the list is read meanwhile.
constexpr Nanos kSerialWait = 10s;
constexpr Nanos kSerialPoll = 100ms;

// An empty mask passes everything; otherwise shell-style wildcards, case ignored.
bool MaskMatches(const std::string& mask, const std::string& text) {
    return mask.empty() || ::fnmatch(mask.c_str(), text.c_str(), FNM_CASEFOLD) == 0;
}

// Nine bytes: eight hex digits and the terminator; e.g. 0x04036001 gives "04036001", the default
// device mask.
std::string IdText(uint32_t id) {
    char text[9];
    std::snprintf(text, sizeof text, "%08X", static_cast<unsigned>(id));
    return text;
}

template <class T>
bool ParseNumber(const std::string& text, T& value) {
    // The whole text must parse: "12x" or "" fails, and so does a value out of T's range.
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && ptr == text.data() + text.size();
}

}  // namespace

TFTDIDevice::TFTDIDevice(std::shared_ptr<UsbBackend> backend, const UsbEventMasks& masks,
                         quelvin::LinkClock& clock, UsbBackend::EventSink events)
    : backend_(std::move(backend)), masks_(masks), clock_(clock), events_(std::move(events)) {
    std::string error;
    // The watch starts at once, so events may come before any cable is open; a failed start is
    // only logged and the object works without hot-plug events.
    watching_ = backend_->StartWatching(events_, error);
    if (!watching_) LogInfo("USB arrival and removal watch not running: " + error);
}

TFTDIDevice::~TFTDIDevice() {
    // The watch first: once it has stopped, nothing can post an event about this object.
    if (watching_) backend_->StopWatching();
    channel_.reset();
}

// ---- Listing ----

bool TFTDIDevice::MatchesMasks(const UsbDeviceEntry& entry) const {
    // Only FT232R cables are candidates, whatever the masks say.
    if (entry.Type != kFtdiTypeFT232R) return false;
    if (!MaskMatches(SerialMask, entry.SerialNumber)) return false;
    if (!MaskMatches(masks_.Description, entry.Description)) return false;
    if (!MaskMatches(masks_.Device, IdText(entry.Id))) return false;
    // LocationFilter 0 means any location.
    if (LocationFilter != 0 && LocationFilter != entry.Location) return false;
    // The manufacturer text is known only of the cable that is open now; with none open the test passes.
    const std::string& manufacturer = eeprom_[kEepromManufacturer];
    if (IsOpen() && !manufacturer.empty() && !MaskMatches(masks_.Manufacturer, manufacturer)) return false;
    return true;
}

bool TFTDIDevice::ReadList(std::vector<UsbDeviceEntry>& entries) {
    entries.clear();
    if (!backend_->ListDevices(entries)) return false;
    for (UsbDeviceEntry& e : entries) {
        // The backend's opened flag and handle are replaced by this object's view: only the entry
        // at our open location is marked, with our token.
        const bool ours = IsOpen() && e.Location == location_;
        e.Flags = ours ? (e.Flags | kUsbFlagOpened) : (e.Flags & ~kUsbFlagOpened);
        e.Handle = ours ? handle_ : 0;
    }
    return true;
}

std::string TFTDIDevice::EntryLine(int index, const UsbDeviceEntry& e) {
    return std::to_string(index) + '\t' + std::to_string(e.Id) + '\t' + std::to_string(e.Location) + '\t' +
           std::to_string(e.Flags) + '\t' + std::to_string(e.Type) + '\t' + std::to_string(e.Handle) + '\t' +
           e.SerialNumber + '\t' + e.Description;
}

bool TFTDIDevice::ListDevices(std::vector<std::string>* matching, int& count,
                              std::vector<std::string>* other) {
    if (matching != nullptr) matching->clear();
    if (other != nullptr) other->clear();
    count = 0;
    std::vector<UsbDeviceEntry> entries;
    // An empty list counts as failure, with count 0 and both lists cleared.
    if (!ReadList(entries) || entries.empty()) return false;
    // A cable just plugged in may report its serial number late; one that has none to report is not waited
    // for.
    const Nanos deadline = clock_.Now() + kSerialWait;
    for (size_t i = 0; i < entries.size(); ++i) {
        // Each reread replaces the whole list, so i is checked again against its new size; one
        // deadline serves all entries, so the wait stays near 10 s in total.
        while (i < entries.size() && entries[i].SerialNumber.empty() && entries[i].SerialPending &&
               clock_.Now() < deadline) {
            clock_.Sleep(kSerialPoll);
            if (!ReadList(entries)) return false;
        }
    }
    // The index written is the entry's position in this last reading of the list.
    for (size_t i = 0; i < entries.size(); ++i) {
        const bool matches = MatchesMasks(entries[i]);
        if (matches) ++count;
        std::vector<std::string>* list = matches ? matching : other;
        if (list != nullptr) list->push_back(EntryLine(static_cast<int>(i), entries[i]));
    }
    return true;
}

bool TFTDIDevice::CountMatchingDevices(int& count) {
    return ListDevices(nullptr, count, nullptr);
}

bool TFTDIDevice::FindMatchingDevice(int n, UsbDeviceEntry& entry, int& listIndex) {
    listIndex = -1;
    if (n < 0) return false;
    std::vector<UsbDeviceEntry> entries;
    if (!ReadList(entries)) return false;
    int seen = 0;
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!MatchesMasks(entries[i])) continue;
        // n counts matching entries only; e.g. n 1 with matches at positions 0 and 3 returns
        // position 3 as listIndex.
        if (seen++ == n) {
            entry = entries[i];
            listIndex = static_cast<int>(i);
            return true;
        }
    }
    return false;
}

// ---- Opening ----

bool TFTDIDevice::Open(const std::string& text, int mode) {
    // Cleared so LastError describes only this attempt.
    lastError_.clear();
    uint32_t location = 0;
    std::string listedSerial;
    if (mode == kOpenByLocation) {
        // Location mode skips the list: any nonzero number is tried, and only the backend's open
        // can refuse it; 0 is refused here because it stands for no location elsewhere.
        if (!ParseNumber(text, location) || location == 0) {
            lastError_ = "no such location: " + text;
            return false;
        }
    } else {
        std::vector<UsbDeviceEntry> entries;
        if (!ReadList(entries)) {
            lastError_ = "the device list cannot be read";
            return false;
        }
        const UsbDeviceEntry* found = nullptr;
        if (mode == kOpenByIndex) {
            size_t index = 0;
            // Index mode counts over the full list, not the matching entries, and neither it nor
            // the text modes apply the masks.
            if (ParseNumber(text, index) && index < entries.size()) found = &entries[index];
        } else if (mode == kOpenBySerial || mode == kOpenByDescription) {
            for (const UsbDeviceEntry& e : entries) {
                // Exact, case-sensitive comparison; the first listed device with that text wins.
                if ((mode == kOpenBySerial ? e.SerialNumber : e.Description) == text) {
                    found = &e;
                    break;
                }
            }
        }
        if (found == nullptr) {
            lastError_ = "no device for \"" + text + "\" in mode " + std::to_string(mode);
            return false;
        }
        location = found->Location;
        // Kept as the fallback serial when the cable's memory cannot be read.
        listedSerial = found->SerialNumber;
    }
    return OpenAt(location, listedSerial);
}

bool TFTDIDevice::OpenAt(uint32_t location, const std::string& listedSerial) {
    // Our own handle is replaced, never left open beside a new one.
    channel_.reset();
    handle_ = 0;
    received_.clear();
    // A token, never a pointer; it changes with every open and is never 0.
    uint32_t token = lastHandle_ + 1;
    if (token == 0) token = 1;
    // The callback holds a copy of the sink and the token, not this object, so a late report names
    // a token HandleRemoval can tell apart from the current one.
    UsbBackend::EventSink events = events_;
    auto lost = [events, token] {
        if (events) events(UsbHotplugEvent{UsbHotplugEventKind::Lost, 0, 0, token});
    };
    std::string error;
    std::unique_ptr<UsbChannel> channel = backend_->Open(location, lost, error);
    if (!channel) {
        lastError_ = error;
        return false;
    }
    // State changes only after a successful open; on failure the previous channel is already gone
    // and handle_ stays 0.
    lastHandle_ = token;
    handle_ = token;
    channel_ = std::move(channel);
    location_ = location;
    // Cleared first, because a failed read leaves eeprom_ untouched and it would otherwise keep
    // the previous cable's texts.
    eeprom_ = {};
    const bool memoryRead = ReadEEPROMStrings();
    if (!memoryRead) LogInfo("USB cable memory not read: the listed serial number is used");
    serial_ = memoryRead && !eeprom_[kEepromSerial].empty() ? eeprom_[kEepromSerial] : listedSerial;
    removed_ = false;
    wantsOpen_ = true;
    present_ = true;
    attached_ = true;
    channel_->SetReceiving(true);
    return true;
}

bool TFTDIDevice::OpenByIndex(int index) {
    return Open(std::to_string(index), kOpenByIndex);
}

bool TFTDIDevice::OpenBySerialNumber(const std::string& serial) {
    return Open(serial, kOpenBySerial);
}

void TFTDIDevice::Close() {
    channel_.reset();
    handle_ = 0;
    received_.clear();
    // serial_ and location_ stay, but with wantsOpen_ false a returning cable is not reclaimed by
    // HandleArrival.
    wantsOpen_ = false;
}

// ---- Bytes and lines ----

Bytes TFTDIDevice::TakeChannelInput() {
    // Callers check channel_ first; it is used unchecked here.
    Bytes chunk = channel_->TakeReceived();
    if (const size_t dropped = channel_->TakeDropped(); dropped > 0)
        LogInfo(FormatText("USB receive queue full: %zu oldest bytes dropped", dropped));
    return chunk;
}

Bytes TFTDIDevice::ReadAvailable() {
    if (channel_) {
        Bytes chunk = TakeChannelInput();
        // With nothing buffered the chunk is handed back directly, sparing a copy.
        if (received_.empty()) return chunk;
        received_.insert(received_.end(), chunk.begin(), chunk.end());
    }
    Bytes all;
    // Swapping hands the buffer to the caller and leaves received_ empty.
    all.swap(received_);
    return all;
}

bool TFTDIDevice::Read(size_t n, Bytes& bytes) {
    bytes.clear();
    if (channel_) {
        const Bytes chunk = TakeChannelInput();
        received_.insert(received_.end(), chunk.begin(), chunk.end());
    }
    // New bytes stay buffered even when too few; e.g. n 5 with 3 waiting returns false and keeps
    // the 3 for the next call.
    if (received_.size() < n) return false;
    bytes.assign(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(n));
    received_.erase(received_.begin(), received_.begin() + static_cast<std::ptrdiff_t>(n));
    return true;
}

bool TFTDIDevice::Write(ByteView bytes) {
    return channel_ && channel_->Write(bytes);
}

void TFTDIDevice::WaitReadable(Nanos timeout) {
    // Buffered bytes count as readable, so it returns at once; with no channel it just sleeps the
    // timeout on the link clock.
    if (!received_.empty()) return;
    if (channel_)
        channel_->WaitReadable(timeout);
    else
        clock_.Sleep(timeout);
}

bool TFTDIDevice::IsGone() const {
    return !channel_ || channel_->IsGone();
}

bool TFTDIDevice::SetBaudRate(uint32_t baud) {
    return channel_ && channel_->SetBaudRate(baud);
}

bool TFTDIDevice::SetFlowControl(uint16_t mode) {
    return channel_ && channel_->SetFlowControl(mode);
}

bool TFTDIDevice::SetDataCharacteristics(uint8_t bits, uint8_t stopBits, uint8_t parity) {
    return channel_ && channel_->SetDataCharacteristics(bits, stopBits, parity);
}

bool TFTDIDevice::SetDTR(bool on) {
    return channel_ && channel_->SetDTR(on);
}

bool TFTDIDevice::SetRTS(bool on) {
    return channel_ && channel_->SetRTS(on);
}

bool TFTDIDevice::SetBreak(bool on) {
    return channel_ && channel_->SetBreak(on);
}

bool TFTDIDevice::ReadEEPROMStrings() {
    if (!channel_) return false;
    EepromStrings strings;
    if (!channel_->ReadEepromStrings(strings)) return false;
    eeprom_ = strings;
    return true;
}

std::string TFTDIDevice::GetEEPROMString(int which) const {
    // An index outside the texts gives an empty string.
    if (which < 0 || which >= static_cast<int>(eeprom_.size())) return {};
    return eeprom_[static_cast<size_t>(which)];
}

// ---- Presence, arrival and removal ----

bool TFTDIDevice::IsOpenDevicePresent() {
    // With no remembered serial number there is nothing to match, so the cable counts as absent.
    if (serial_.empty()) return false;
    std::vector<UsbDeviceEntry> entries;
    if (!ReadList(entries)) return false;
    for (const UsbDeviceEntry& e : entries) {
        if (e.SerialNumber == serial_ && MatchesMasks(e)) return true;
    }
    return false;
}

UsbMatch TFTDIDevice::HandleArrival(const UsbHotplugEvent& event) {
    // An open cable is left alone: an arrival never reopens it.
    if (!removed_ || !wantsOpen_ || serial_.empty()) return UsbMatch::Foreign;
    std::vector<UsbDeviceEntry> entries;
    if (!ReadList(entries)) return UsbMatch::Foreign;
    for (const UsbDeviceEntry& e : entries) {
        if (e.SerialNumber != serial_ || !MatchesMasks(e)) continue;
        if (event.Location != 0 && e.Location != event.Location)
            continue;  // ours is back, but this is another
        removed_ = false;
        present_ = true;
        attached_ = true;
        // The cable may come back on another port; the new location is what the next removal event
        // is matched against.
        location_ = e.Location;
        return UsbMatch::Ours;
    }
    return UsbMatch::Foreign;
}

UsbMatch TFTDIDevice::HandleRemoval(const UsbHotplugEvent& event) {
    bool ours = false;
    if (event.Kind == UsbHotplugEventKind::Lost) {
        // A lost report carries the token of the channel that sent it; a token from before the
        // last close or reopen is stale.
        if (!IsOpen() || event.Handle != handle_) return UsbMatch::Handled;  // an earlier channel's report
        ours = true;
    } else {
        // Removal events are matched by location; location_ 0 means no cable has been opened yet.
        if (location_ == 0 || event.Location != location_) return UsbMatch::Foreign;
        ours = IsOpen();
        if (!ours) {
            // A closed cable that was still plugged in leaves like any device; one whose removal was taken
            // already (its channel reported it lost) is not reported twice.
            const bool wasAttached = attached_;
            attached_ = false;
            return wasAttached ? UsbMatch::Foreign : UsbMatch::Handled;
        }
    }
    attached_ = false;
    // Both paths reach here only with the channel open, so wantsOpen_ becomes true; it must be
    // read before the reset below, since IsOpen looks at channel_.
    wantsOpen_ = IsOpen();
    channel_.reset();
    handle_ = 0;
    received_.clear();
    present_ = false;
    removed_ = true;
    return UsbMatch::Ours;
}

void TFTDIDevice::ReopenFailed() {
    // wantsOpen_ and serial_ stay as they were, which HandleArrival needs to match the next
    // arrival.
    channel_.reset();
    handle_ = 0;
    present_ = false;
    removed_ = true;
}

uint32_t TFTDIDevice::GetLibraryVersion() {
    return backend_->LibraryVersion();
}

bool TFTDIDevice::GetDriverVersion(uint32_t& version) {
    // 0 stands for failure, so a driver reporting version 0 also reads as failed.
    version = channel_ ? channel_->DriverVersion() : 0;
    return version != 0;
}

}  // namespace m2link
