#include "CWybor.h"

#include "TRegistry.h"

#include <algorithm>
#include <memory>
#include <type_traits>

namespace {

const char* const kKey = "SOFTWARE\\Varnesk\\Trelvistano.ZrK\\options";

// The five values in their stored order, with the field each one fills.
template <typename Record, typename Visit>
void ForEachValue(Record& record, Visit visit) {
    visit("ilosc", record.ilosc);
    visit("poziom", record.poziom);
    visit("gloski", record.gloski);
    visit("scan", record.scan);
    visit("scanTime", record.scanTime);
}

} // namespace

CWybor Normalised(CWybor stored) {
    const CWybor defaults;
    CWybor used = stored;
    if (used.ilosc != 1 && used.ilosc != 2 && used.ilosc != 4)
        used.ilosc = defaults.ilosc;
    if (used.poziom != 1 && used.poziom != 2 && used.poziom != 4 && used.poziom != 8)
        used.poziom = defaults.poziom;
    used.gloski = static_cast<std::int16_t>(used.gloski & 7);
    used.scanTime = std::clamp(used.scanTime, CWybor::kMinScanTime, CWybor::kMaxScanTime);

    constexpr std::uint8_t kOneSwitch = 2, kTwoSwitches = 4, kButtonsEveryCycle = 8, kButtonsWhenDone = 16;
    std::uint8_t scan = used.scan & 31;
    if (scan & kOneSwitch)
        scan &= static_cast<std::uint8_t>(~kTwoSwitches);
    else
        scan |= kTwoSwitches;
    if (scan & kButtonsEveryCycle)
        scan &= static_cast<std::uint8_t>(~kButtonsWhenDone);
    else
        scan |= kButtonsWhenDone;
    used.scan = scan;
    return used;
}

void CWybor::LoadOptions() {
    auto registry = std::make_unique<TRegistry>();
    registry->RootKey = HKEY_LOCAL_MACHINE;
    // The key is opened for reading first, so that a store the user may not write (a file
    // locked read-only) still gives its values without a word; only a key that is missing is
    // created. Values written for missing ones are saved when the key closes, and a store that
    // refuses them says so on stderr.
    if (!registry->OpenKey(kKey, false) && !registry->OpenKey(kKey, true))
        return;
    ForEachValue(*this, [&](const char* name, auto& field) {
        using Field = std::remove_reference_t<decltype(field)>;
        if (registry->ValueExists(name)) {
            try {
                field = static_cast<Field>(registry->ReadInteger(name));
                return;
            } catch (const ERegistryException&) {
                // A value of another type would fail every later start: it counts as missing,
                // and the current value replaces it.
            }
        }
        registry->WriteInteger(name, static_cast<int>(field));
    });
    registry->CloseKey();
}

void CWybor::SaveOptions() const {
    auto registry = std::make_unique<TRegistry>();
    registry->RootKey = HKEY_LOCAL_MACHINE;
    // A store that cannot be written says why on stderr, at the opening or at the save; the
    // choices of this session are then lost, and nothing is shown.
    if (!registry->OpenKey(kKey, true))
        return;
    ForEachValue(*this, [&](const char* name, const auto& field) { registry->WriteInteger(name, static_cast<int>(field)); });
    registry->CloseKey();
}
