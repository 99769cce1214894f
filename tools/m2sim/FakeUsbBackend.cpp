/*
 * Simulates a USB driver in virtual time. The backend holds the attached devices, a script of
 * arrivals and departures (timed or tied to a dump record) and the open channels by location.
 * Listing, opening, and a channel's writes, reads and waits first run FireDue, so script entries
 * whose time has come fire before devices are listed or bytes move. A channel registers itself in
 * the backend when built and removes itself when destroyed. Its transport calls OnRecord as dump
 * records go out, which can pull the monitor's own cable mid-transfer; each arrival or departure
 * adds a transcript note and, once a sink is watching, sends a hotplug event.
 */
#include "tools/m2sim/FakeUsbBackend.h"

#include <algorithm>

namespace m2sim {

using quelvin::UsbDeviceEntry;
using quelvin::UsbHotplugEvent;
using quelvin::UsbHotplugEventKind;

FakeUsbBackend::FakeUsbBackend(simcore::VirtualClock& clock, M2Device* monitor,
                               simcore::Transcript* transcript)
    : clock_(clock), monitor_(monitor), transcript_(transcript) {}

FakeUsbBackend::~FakeUsbBackend() {
    // Each channel still open loses its lost callback here, so no callback handed to Open is kept
    // past the backend.
    for (auto& [location, channel] : open_) channel->lost_ = nullptr;
}

void FakeUsbBackend::Add(FakeUsbDevice device) {
    // Sends no event and adds no transcript note; the location is not checked against devices
    // already listed.
    devices_.push_back(std::move(device));
}

void FakeUsbBackend::Plug(FakeUsbDevice device) {
    DoPlug(device);
}

void FakeUsbBackend::Unplug(uint32_t location) {
    DoUnplug(location, false);
}

void FakeUsbBackend::PlugAt(Nanos time, FakeUsbDevice device) {
    script_.push_back({time, -1, true, std::move(device)});
}

void FakeUsbBackend::UnplugAt(Nanos time, uint32_t location) {
    FakeUsbDevice d;
    d.Location = location;
    script_.push_back({time, -1, false, d});
}

void FakeUsbBackend::PlugAtRecord(int record, FakeUsbDevice device) {
    // With no time set, FireDue and NextTimed skip this entry; only OnRecord fires it.
    script_.push_back({std::nullopt, record, true, std::move(device)});
}

void FakeUsbBackend::UnplugAtRecord(int record, uint32_t location) {
    FakeUsbDevice d;
    d.Location = location;
    script_.push_back({std::nullopt, record, false, d});
}

void FakeUsbBackend::SetFailOpen(uint32_t location, bool fail) {
    // Every listed device at that location changes; a device the script plugs in later keeps its
    // own FailOpen.
    for (FakeUsbDevice& d : devices_) {
        if (d.Location == location) d.FailOpen = fail;
    }
}

FakeUsbChannel* FakeUsbBackend::MonitorChannel() const {
    // open_ is ordered by location, so if several monitor channels are open, the lowest location
    // wins.
    for (const auto& [location, channel] : open_) {
        if (channel->device_.Monitor) return channel;
    }
    return nullptr;
}

void FakeUsbBackend::DoPlug(const FakeUsbDevice& device) {
    // Appended even when the location is already listed; DoUnplug then removes only the first
    // match.
    devices_.push_back(device);
    if (transcript_ != nullptr)
        transcript_->AddNote(clock_.Now(), "USB device plugged in: " + device.SerialNumber);
    if (sink_) sink_(UsbHotplugEvent{UsbHotplugEventKind::Arrived, device.Location, device.Id, 0});
}

void FakeUsbBackend::DoUnplug(uint32_t location, bool cutByCaller) {
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [location](const FakeUsbDevice& d) { return d.Location == location; });
    // An unknown location changes nothing and sends no event.
    if (it == devices_.end()) return;
    // Copied before the erase, which invalidates the iterator.
    const FakeUsbDevice device = *it;
    devices_.erase(it);
    if (transcript_ != nullptr)
        transcript_->AddNote(clock_.Now(), "USB device pulled out: " + device.SerialNumber);
    if (device.Monitor && monitor_ != nullptr) {
        // What the monitor still had to say goes nowhere.
        monitor_->TakeOutput(Nanos::max());
    }
    // The channel stays in open_ until its destructor calls Forget; until then, a device plugged
    // in again at that location fails to open with "already open".
    if (const auto open = open_.find(location); open != open_.end()) {
        FakeUsbChannel* channel = open->second;
        // When the transport's own record hook started this unplug, the transport marks itself
        // gone, so it is not done twice here.
        if (!cutByCaller) channel->transport_.MakeGone();
        // The lost callback runs only with ReportLostToo set; otherwise a pulled cable shows only
        // through IsGone and the Left event.
        if (ReportLostToo && channel->lost_) channel->lost_();
    }
    if (sink_) sink_(UsbHotplugEvent{UsbHotplugEventKind::Left, device.Location, device.Id, 0});
}

std::optional<Nanos> FakeUsbBackend::NextTimed() const {
    // The earliest time among pending timed entries; nullopt when none is pending, so waits are
    // not shortened.
    std::optional<Nanos> next;
    for (const ScriptedDevice& s : script_) {
        if (s.Done || !s.Time) continue;
        if (!next || *s.Time < *next) next = s.Time;
    }
    return next;
}

void FakeUsbBackend::FireDue() {
    // The loop rereads the size on each pass, so entries added while firing are looked at in the
    // same pass; due entries fire in the order they were added, not in time order.
    for (size_t i = 0; i < script_.size(); ++i) {
        // A copy: firing may add to the script.
        ScriptedDevice s = script_[i];
        if (s.Done || !s.Time || *s.Time > clock_.Now()) continue;
        // Marked done before firing, so a FireDue reached again from inside the event sink does
        // not fire the same entry twice.
        script_[i].Done = true;
        if (s.Plug)
            DoPlug(s.Device);
        else
            DoUnplug(s.Device.Location, false);
    }
}

bool FakeUsbBackend::OnRecord(int record) {
    bool keep = true;
    // Looked up once, before any of this record's entries fire.
    FakeUsbChannel* monitorChannel = MonitorChannel();
    for (size_t i = 0; i < script_.size(); ++i) {
        ScriptedDevice s = script_[i];
        if (s.Done || s.Record != record) continue;
        script_[i].Done = true;
        if (s.Plug) {
            DoPlug(s.Device);
            continue;
        }
        // Only the monitor's own open cable counts: it is pulled from inside its transport's hook,
        // so the transport cuts itself and false stops this record.
        const bool ownCable =
            monitorChannel != nullptr && monitorChannel->device_.Location == s.Device.Location;
        DoUnplug(s.Device.Location, ownCable);
        if (ownCable) keep = false;
    }
    return keep;
}

bool FakeUsbBackend::ListDevices(std::vector<UsbDeviceEntry>& entries) {
    FireDue();
    // Counted even when the listing fails.
    ++lists_;
    // Cleared before the failure check, so a failed listing leaves the vector empty.
    entries.clear();
    if (FailListing) return false;
    for (const FakeUsbDevice& d : devices_) {
        UsbDeviceEntry e;
        e.Type = d.Type;
        e.Id = d.Id;
        e.Location = d.Location;
        e.Description = d.Description;
        // With SerialFrom at 2 s, a listing at 1 s marks the serial number pending and gives no
        // number; from 2 s on the number shows.
        if (clock_.Now() >= d.SerialFrom)
            e.SerialNumber = d.SerialNumber;
        else
            e.SerialPending = true;
        entries.push_back(std::move(e));
    }
    return true;
}

std::unique_ptr<quelvin::UsbChannel> FakeUsbBackend::Open(uint32_t location, LostSink lost,
                                                          std::string& error) {
    FireDue();
    const auto it = std::find_if(devices_.begin(), devices_.end(),
                                 [location](const FakeUsbDevice& d) { return d.Location == location; });
    // Checks run in order: not listed, then FailOpen, then already open; opens_ counts only the
    // opens that succeed.
    if (it == devices_.end()) {
        error = "no device at that location";
        return nullptr;
    }
    if (it->FailOpen) {
        error = "access denied";
        return nullptr;
    }
    if (open_.count(location) != 0) {
        error = "already open";
        return nullptr;
    }
    ++opens_;
    return std::make_unique<FakeUsbChannel>(*this, *it, std::move(lost));
}

bool FakeUsbBackend::StartWatching(EventSink sink, std::string&) {
    // Always succeeds and replaces any earlier sink; devices already listed raise no Arrived
    // event.
    sink_ = std::move(sink);
    return true;
}

void FakeUsbBackend::Forget(FakeUsbChannel* channel) {
    // Searches by pointer; a channel not found is ignored.
    for (auto it = open_.begin(); it != open_.end(); ++it) {
        if (it->second == channel) {
            open_.erase(it);
            return;
        }
    }
}

// ---- Channel ----

FakeUsbChannel::FakeUsbChannel(FakeUsbBackend& backend, const FakeUsbDevice& device,
                               quelvin::UsbBackend::LostSink lost)
    : backend_(backend),
      device_(device),
      lost_(std::move(lost)),
      transport_(backend.clock_, device.Monitor ? backend.monitor_ : nullptr, backend.transcript_) {
    // Open refuses a second channel for a location, so this entry is new; the channel keeps its
    // own copy of the device.
    backend_.open_[device_.Location] = this;
    // The transport asks the backend before each dump record goes out, and OnRecord returning
    // false stops that record.
    transport_.SetRecordHook([this](int record) { return backend_.OnRecord(record); });
}

FakeUsbChannel::~FakeUsbChannel() {
    backend_.Forget(this);
}

bool FakeUsbChannel::SetBaudRate(uint32_t baud) {
    // Once the cable is gone, settings fail and are not stored; the stored values are only read
    // back through Baud, DataBits and FlowControl.
    if (transport_.IsGone()) return false;
    baud_ = baud;
    return true;
}

// Stop bits and parity are accepted but not kept.
bool FakeUsbChannel::SetDataCharacteristics(uint8_t bits, uint8_t, uint8_t) {
    if (transport_.IsGone()) return false;
    bits_ = bits;
    return true;
}

bool FakeUsbChannel::SetFlowControl(uint16_t mode) {
    if (transport_.IsGone()) return false;
    flow_ = mode;
    return true;
}

bool FakeUsbChannel::Write(quelvin::UsbByteView bytes) {
    // Due entries fire first, so a cable scheduled to leave by now is gone before the bytes are
    // written.
    backend_.FireDue();
    return transport_.Write(bytes);
}

quelvin::UsbBytes FakeUsbChannel::TakeReceived() {
    backend_.FireDue();
    // With reception off the transport is not asked, so received bytes are not taken from it.
    if (!receiving_) return {};
    return transport_.TakeReceived();
}

void FakeUsbChannel::WaitReadable(Nanos timeout) {
    backend_.FireDue();
    // Virtual time stops at the next scripted arrival or departure.
    if (const auto next = backend_.NextTimed(); next && *next > backend_.clock_.Now())
        timeout = std::min(timeout, *next - backend_.clock_.Now());
    transport_.WaitReadable(timeout);
    // Fires what the shortened wait reached: with the clock at 100 ms, an unplug at 130 ms and a 1
    // s timeout, the wait is 30 ms and the cable goes here.
    backend_.FireDue();
}

bool FakeUsbChannel::ReadEepromStrings(quelvin::EepromStrings& strings) {
    strings = {};
    strings[quelvin::kEepromManufacturer] = device_.Manufacturer;
    // The manufacturer ID is the serial number's first two characters, or fewer when the serial
    // number is shorter.
    strings[quelvin::kEepromManufacturerId] = device_.SerialNumber.substr(0, 2);
    strings[quelvin::kEepromDescription] = device_.Description;
    strings[quelvin::kEepromSerial] = device_.SerialNumber;
    // Always succeeds, even for a cable that is gone.
    return true;
}

}  // namespace m2sim
