#include "catalog/catalog_table.h"
// Placeholder until the table lands.
namespace lvx::catalog {
struct CatalogTable::Statements {};
CatalogTable::CatalogTable() = default;
CatalogTable::~CatalogTable() = default;
void CatalogTable::setDatabase(const QString& f) { folder_ = f; }
QString CatalogTable::filePath() const { return folder_ + QLatin1String(kFileName); }
bool CatalogTable::fileExists() const { return false; }
bool CatalogTable::createTable(QString*) { return false; }
bool CatalogTable::open(QString*) { return false; }
bool CatalogTable::isOpen() const { return false; }
void CatalogTable::close() {}
bool CatalogTable::locate(const QString&, LocateOptions) { return false; }
void CatalogTable::append() {}
void CatalogTable::edit() {}
bool CatalogTable::post() { return false; }
void CatalogTable::cancel() {}
bool CatalogTable::deleteRecord() { return false; }
bool CatalogTable::first() { return false; }
bool CatalogTable::next() { return false; }
int CatalogTable::recordCount() { return 0; }
void CatalogTable::flushBuffers() {}
CatalogTable::State CatalogTable::state() const { return state_; }
bool CatalogTable::importRows(const std::vector<Record>&, QString*) { return false; }
QString openCatalogAtStartup(CatalogTable&, const QString&) { return {}; }
QString thumbnailPathFor(const QString&, const QString&, bool) { return {}; }
}  // namespace lvx::catalog
