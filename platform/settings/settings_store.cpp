#include "platform/settings/settings_store.h"
// Placeholder until the store lands.
namespace lvx::settings {
struct SettingsStore::Item {};
SettingsStore::SettingsStore() = default;
SettingsStore::~SettingsStore() = default;
bool SettingsStore::readBool(const QString&, bool d) const { return d; }
std::int32_t SettingsStore::readInteger(const QString&, std::int32_t d) const { return d; }
double SettingsStore::readFloat(const QString&, double d) const { return d; }
QString SettingsStore::readString(const QString&, const QString& d) const { return d; }
void SettingsStore::writeBool(const QString&, bool) {}
void SettingsStore::writeInteger(const QString&, std::int32_t) {}
void SettingsStore::writeFloat(const QString&, double) {}
void SettingsStore::writeString(const QString&, const QString&) {}
bool SettingsStore::exists(const QString&) const { return false; }
ItemType SettingsStore::typeOf(const QString&) const { return ItemType::Folder; }
QStringList SettingsStore::childNames(const QString&) const { return {}; }
void SettingsStore::clear() {}
void SettingsStore::setErrorHandler(std::function<void(const QString&)> h) { errorHandler_ = std::move(h); }
QByteArray SettingsStore::serialize() const { return {}; }
bool SettingsStore::deserialize(const QByteArray&, QString*) { return false; }
void SettingsStore::reportError(const QString&) const {}
bool SettingsFile::load(SettingsStore&, const QString&, QString*) { return true; }
bool SettingsFile::save(const SettingsStore&, const QString&, QString*) { return true; }
}  // namespace lvx::settings
