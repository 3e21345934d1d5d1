/*
 * Lists, saves and archives product categories. Both writers check the "products" permission first
 * and change rows inside a transaction; saving also validates its input before opening one.
 * Archiving clears the active flag instead of deleting, so the row stays but drops out of the
 * list.
 */
#include "catalog/categories.h"

#include <cctype>

#include "access/permissions.h"
#include "catalog/amounts.h"
#include "catalog/decimal.h"
#include "catalog/text_limits.h"
#include "store/clock.h"
#include "store/pos_error.h"
#include "store/text.h"

namespace qasirola::catalog {

namespace {

// "#" and six hexadecimal digits, or nothing.
bool isCategoryColor(std::string_view color) {
  if (color.empty()) return true;
  if (color.size() != 7 || color[0] != '#') return false;
  for (const char c : color.substr(1)) {
    if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
  }
  return true;
}

}  // namespace

std::vector<store::Row> listCategories(store::Database& db) {
  return db.all("SELECT * FROM categories WHERE active = 1 ORDER BY sort, name");
}

std::string saveCategory(const store::DomainContext& ctx, const CategoryInput& input) {
  access::requirePermission(ctx, "products");
  const std::string name(store::trimText(input.name));
  if (name.empty()) throw store::PosError("اسم الفئة مطلوب.");
  requireLength(name, NAME_MAX_CHARS, NAME_TOO_LONG);
  if (input.color && !isCategoryColor(*input.color)) throw store::PosError("لون الفئة غير صالح.");
  if (input.sort) requireWhole(*input.sort, 0, SORT_MAX, "ترتيب الفئة غير صالح.");
  auto& db = ctx.db;
  return db.tx([&] {
    // A given id that matches no row is not an error: the category is inserted under that id.
    const std::string id = input.id.value_or(store::newId());
    const auto existing = db.get("SELECT sort FROM categories WHERE id = ?", store::Params::array({id}));
    store::Value color = input.color ? store::Value(*input.color) : store::Value(nullptr);
    if (existing) {
      // Without a sort the stored position is kept, whereas an omitted colour overwrites the old
      // one with NULL. The active flag is untouched, so saving an archived category does not bring
      // it back.
      const store::Value sort = input.sort ? store::Value(*input.sort) : (*existing)["sort"];
      db.run("UPDATE categories SET name = ?, color = ?, sort = ? WHERE id = ?",
             store::Params::array({name, color, sort, id}));
    } else {
      // Archived rows count too: with three rows in the table, the new category gets sort 3.
      const store::Value sort = input.sort ? store::Value(*input.sort) : db.value("SELECT count(*) FROM categories");
      db.run("INSERT INTO categories (id, name, color, sort, active) VALUES (?, ?, ?, ?, 1)",
             store::Params::array({id, name, color, sort}));
    }
    return id;
  });
}

void archiveCategory(const store::DomainContext& ctx, std::string_view categoryId) {
  access::requirePermission(ctx, "products");
  auto& db = ctx.db;
  const std::string id(categoryId);
  // One transaction for both updates, so that no product is left pointing at a category the list
  // hides.
  db.tx([&] {
    db.run("UPDATE categories SET active = 0 WHERE id = ?", store::Params::array({id}));
    db.run("UPDATE products SET category_id = NULL WHERE category_id = ?", store::Params::array({id}));
  });
}

}  // namespace qasirola::catalog
