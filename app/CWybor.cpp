#include "CWybor.h"

#include "TRegistry.h"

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

void CWybor::LoadOptions() {
    auto registry = std::make_unique<TRegistry>();
    registry->RootKey = HKEY_LOCAL_MACHINE;
    if (!registry->OpenKey(kKey, true))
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
    if (!registry->OpenKey(kKey, true))
        return;
    ForEachValue(*this, [&](const char* name, const auto& field) { registry->WriteInteger(name, static_cast<int>(field)); });
    registry->CloseKey();
}
