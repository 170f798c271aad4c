#pragma once
// The words for what the catalog has to tell the user: the one place where
// its notices (values of CatalogNotice) become sentences.

#include "catalog/catalog_connection.h"

#include <QString>
#include <vector>

namespace lvx {
class IPrompts;
}

namespace lvx::catalog {

class CatalogTable;

// One notice as the user reads it.
QString noticeText(const CatalogNotice& notice);
// Several, one paragraph each.
QString noticesText(const std::vector<CatalogNotice>& notices);
// Shows what the table has to tell in the standard error box, if anything.
void tellCatalogNotices(CatalogTable& table, IPrompts& prompts);

}  // namespace lvx::catalog
