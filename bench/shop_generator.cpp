/*
 * Fills a database with a made-up shop: staff and catalogue first, then day after day of sales,
 * returns, deliveries, expenses and cash sessions, drawn from one seeded random sequence. busyShop
 * keeps one shop per process and gets it from makeShop, which either loads a cached image and
 * recovers the ids with describeShop, or runs generateShop and stores the image. Totals per
 * product gather in memory during the selling, so opening stock, stock levels, balances and
 * counters are written last. Adding, removing or moving a random draw changes the data after it
 * and calls for a new kGeneratorVersion.
 */
#include "bench/shop_generator.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <tuple>
#include <utility>

#include <nlohmann/json.hpp>

#include "store/clock.h"
#include "store/database.h"
#include "store/journal.h"
#include "store/text.h"

namespace qasirola::bench {
namespace {

using nlohmann::json;
using store::ChunkedImage;
using store::Database;

// Raise when the generated data changes, so cached images of the old generator are not reused.
constexpr int kGeneratorVersion = 2;

// splitmix64: fast, good enough for test data, and the same sequence on every machine.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next() {
    // Only the fixed step feeds back into the state; the mixing below works on a copy. The
    // sequence therefore depends on nothing but the seed and the number of draws made so far.
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // Uniform in [lo, hi].
  std::int64_t between(std::int64_t lo, std::int64_t hi) {
    // Needs lo <= hi; with hi = lo - 1 the divisor would be zero. For between(5, 900) the
    // remainder of 896 runs from 0 to 895, which gives 5 to 900.
    return lo + static_cast<std::int64_t>(next() % static_cast<std::uint64_t>(hi - lo + 1));
  }
  // Zero is never true and 100 is always true, but a number is drawn in either case, so the
  // sequence moves on by one whatever p is.
  bool percent(int p) { return between(1, 100) <= p; }
  template <class T, std::size_t N>
  const T& pick(const std::array<T, N>& items) {
    return items[next() % N];
  }
  // A UUID version 4, as newId writes it.
  std::string uuid() {
    std::array<std::uint8_t, 16> b{};
    const std::uint64_t hi = next(), lo = next();
    for (int i = 0; i < 8; ++i) {
      b[i] = static_cast<std::uint8_t>(hi >> (8 * i));
      b[8 + i] = static_cast<std::uint8_t>(lo >> (8 * i));
    }
    // The high half of byte 6 becomes the version, 4, and the top two bits of byte 8 become the
    // variant, binary 10. For example 0xB7 turns into 0x47 in byte 6, and 0xFF into 0xBF in byte
    // 8. The other 122 bits stay random.
    b[6] = static_cast<std::uint8_t>((b[6] & 0x0F) | 0x40);
    b[8] = static_cast<std::uint8_t>((b[8] & 0x3F) | 0x80);
    return store::uuidText(b);
  }

 private:
  std::uint64_t state_;
};

// A prepared INSERT bound by position and run once per call. Going around Database::run keeps the
// generator about twice as fast: no parameter records are built for millions of rows.
class Insert {
 public:
  // The statement belongs to this object and is finalized with it, so an Insert must be gone
  // before its database closes. Copying is deleted because two owners would finalize the same
  // statement twice. Nothing here is specific to INSERT: the UPDATEs of generateShop run through
  // it as well.
  Insert(Database& db, const char* sql) : db_(db.raw()) {
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr) != SQLITE_OK) fail();
  }
  ~Insert() { sqlite3_finalize(stmt_); }
  Insert(const Insert&) = delete;
  Insert& operator=(const Insert&) = delete;

  // Binds the arguments from left to right to placeholders 1, 2, 3 and so on, then runs the
  // statement, which must return no rows. The argument count has to match the placeholders:
  // sqlite3_reset keeps old bindings, so a placeholder left out would silently repeat the value of
  // the row before.
  template <class... Args>
  void operator()(const Args&... args) {
    int index = 1;
    (bindOne(index++, args), ...);
    if (sqlite3_step(stmt_) != SQLITE_DONE) fail();
    sqlite3_reset(stmt_);
  }

 private:
  void bindOne(int i, std::int64_t v) { sqlite3_bind_int64(stmt_, i, v); }
  void bindOne(int i, int v) { sqlite3_bind_int64(stmt_, i, v); }
  // An exact match for a literal nullptr, which would otherwise convert to a pointer and reach
  // another overload.
  void bindOne(int i, std::nullptr_t) { sqlite3_bind_null(stmt_, i); }
  void bindOne(int i, const std::string& v) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Many arguments are temporaries such as
    // "p:" + id, while the binding lives on until it is replaced.
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindOne(int i, std::string_view v) {
    sqlite3_bind_text(stmt_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT);
  }
  void bindOne(int i, const char* v) {
    // Callers pass a choice between a text and nullptr, which has this pointer type. The test must
    // come before the string_view is made, since building one from a null pointer is undefined.
    if (v) {
      bindOne(i, std::string_view(v));
    } else {
      sqlite3_bind_null(stmt_, i);
    }
  }
  // An empty optional becomes NULL, as for the customer columns of a sale made without a customer.
  void bindOne(int i, const std::optional<std::string>& v) {
    if (v) {
      bindOne(i, *v);
    } else {
      sqlite3_bind_null(stmt_, i);
    }
  }
  [[noreturn]] void fail() {
    // The message is copied before the reset, because SQLite owns the text behind sqlite3_errmsg
    // and may overwrite it on a later call. When prepare failed, stmt_ is null and resetting it
    // does nothing.
    const std::string message = sqlite3_errmsg(db_);
    sqlite3_reset(stmt_);
    throw store::SqliteError(sqlite3_errcode(db_), message);
  }

  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

// ---- Names a Moroccan shop would type ------------------------------------------------------------

constexpr std::array<std::string_view, 20> kCategoryNames = {
    "ملابس رجالية", "ملابس نسائية", "ملابس أطفال", "أحذية",        "حقائب",   "إكسسوارات",   "مواد غذائية",
    "مشروبات",      "منظفات",       "عطور",        "مستحضرات تجميل", "أدوات منزلية", "أواني المطبخ", "ألعاب",
    "أدوات مدرسية", "هواتف",        "إلكترونيات",  "أغطية",        "رياضة",   "هدايا"};

// A product name joins one noun, one brand and one quality, which makes 24 * 16 * 16 = 6,144
// different names. Larger catalogues repeat names, so only the id and the SKU tell such products
// apart.
constexpr std::array<std::string_view, 24> kProductNouns = {
    "قميص",  "سروال", "جلابة", "قفطان",  "حذاء رياضي", "صندل", "حقيبة يد", "وشاح",  "ساعة يد", "عطر",   "كريم مرطب", "شامبو",
    "صابون", "زيت زيتون", "شاي أخضر", "قهوة مطحونة", "سكر", "طنجرة", "كأس زجاجي", "لعبة تركيب", "دفتر", "سماعة", "شاحن", "غطاء صوف"};

constexpr std::array<std::string_view, 16> kProductQualities = {
    "قطن 100%", "جلد طبيعي", "صناعة مغربية", "مستورد", "الحجم الكبير", "الحجم العائلي", "إصدار 2025", "لون أسود",
    "لون أبيض", "لون أزرق", "مقاس واسع", "نوعية ممتازة", "عرض خاص", "Premium", "Classique", "Édition limitée"};

constexpr std::array<std::string_view, 16> kBrands = {"Atlas",  "Sahara", "Marrakech Style", "Casa Mode", "Argan Bio", "Riad",
                                                      "Tazi",   "Nour",   "Yasmine",         "Zitouna",   "Medina",    "Oasis",
                                                      "Chefchaouen", "Amazigh", "Fès Artisan", "Rabat Home"};

constexpr std::array<std::string_view, 20> kFirstNames = {"محمد", "فاطمة", "أحمد", "خديجة", "يوسف", "مريم", "عبد الله",
                                                          "سلمى", "إبراهيم", "نادية", "حسن", "زينب", "عمر", "سعاد",
                                                          "كريم", "ليلى", "رشيد", "حنان", "سعيد", "إيمان"};

constexpr std::array<std::string_view, 16> kFamilyNames = {"العلوي", "بنعلي", "الإدريسي", "التازي", "الفاسي", "بناني",
                                                           "الصقلي", "المراكشي", "الشرقاوي", "الوزاني", "العمراني",
                                                           "البركاني", "الحسني", "السوسي", "الزياني", "الرحماني"};

constexpr std::array<std::string_view, 8> kSaleNotes = {
    "الزبون سيعود لاستبدال المقاس إذا لزم الأمر",
    "تم تغليف المنتجات كهدية بطلب من الزبون",
    "دفع جزء نقداً والباقي بالبطاقة البنكية",
    "الزبون طلب فاتورة سيتم إعدادها لاحقاً",
    "بيع بالجملة لمحل مجاور بسعر التاجر",
    "الزبون من الزبائن الدائمين للمحل منذ سنوات",
    "تم تطبيق تخفيض نهاية الموسم على هذه السلعة",
    "تسليم في المحل مع فحص المنتج أمام الزبون",
};

constexpr std::array<std::string_view, 7> kExpenseCategories = {"كراء", "كهرباء وماء", "أجور", "نقل",
                                                                "إنترنت وهاتف", "تسويق", "صيانة"};

std::string ean13(Random& rng) {
  std::string code = "611";  // Morocco's GS1 prefix
  while (code.size() < 12) code.push_back(static_cast<char>('0' + rng.between(0, 9)));
  int sum = 0;
  // Digits at even positions count once, those at odd positions three times, and the check digit
  // fills the sum up to a multiple of ten. For 611000000001 the sum is 6 + 3 + 1 + 3 = 13, so the
  // digit is 7. The outer % 10 below turns a result of 10 into 0 when the sum is already a
  // multiple.
  for (int i = 0; i < 12; ++i) sum += (code[i] - '0') * (i % 2 ? 3 : 1);
  code.push_back(static_cast<char>('0' + (10 - sum % 10) % 10));
  return code;
}

std::string personName(Random& rng) {
  return std::string(rng.pick(kFirstNames)) + " " + std::string(rng.pick(kFamilyNames));
}

// Ten digits starting with 06 or 07, the form of a Moroccan mobile number. Nothing keeps two
// people from drawing the same one.
std::string phone(Random& rng) {
  std::string p = rng.percent(50) ? "06" : "07";
  while (p.size() < 10) p.push_back(static_cast<char>('0' + rng.between(0, 9)));
  return p;
}

// A sys_days value is midnight UTC, so the offsets passed in are UTC times of day.
std::string isoAt(std::chrono::sys_days day, std::chrono::milliseconds sinceMidnight) {
  return store::toIso(std::chrono::system_clock::time_point(day) + sinceMidnight);
}

// Text that does not yield three numbers throws, which stops generateShop before it has written a
// row.
std::chrono::sys_days parseDay(const std::string& text) {
  int y = 0;
  unsigned m = 0, d = 0;
  if (std::sscanf(text.c_str(), "%d-%u-%u", &y, &m, &d) != 3) throw std::invalid_argument("firstDay: " + text);
  return std::chrono::sys_days(std::chrono::year(y) / std::chrono::month(m) / std::chrono::day(d));
}

// The tax inside a tax-inclusive amount, rounded half up.
std::int64_t includedTax(std::int64_t amount, std::int64_t bp) {
  // With bp in hundredths of a percent, the tax is amount * bp / (10000 + bp). Doubling both sides
  // and adding the divisor once rounds halves up: 15 at 2000 holds 2.5, computed as (60000 +
  // 12000) / 24000 = 3. Meant for amounts of zero or more, since integer division cuts toward
  // zero.
  return bp == 0 ? 0 : (amount * bp * 2 + (10000 + bp)) / (2 * (10000 + bp));
}

// The catalogue row kept in memory. sold and purchased grow while the days are generated, and the
// last transaction derives opening and closing stock from them. Money is in hundredths of a dirham
// and taxRate in hundredths of a percent, so 2000 is 20%.
struct Product {
  std::string id;
  std::string name;
  std::int64_t price;
  std::int64_t cost;
  std::int64_t taxRate;
  std::int64_t sold = 0;
  std::int64_t purchased = 0;
};

struct SaleLine {
  std::string id;
  // Points into the products vector of generateShop. That vector must not grow once selling
  // begins, or these pointers would dangle.
  const Product* product;
  // total is what remains after lineDiscount, and tax is the part contained in it, not an amount
  // to add.
  std::int64_t qty, lineDiscount, tax, total;
};

// Appends journal entries with the chain kept in memory.
class JournalWriter {
 public:
  // The chain starts from GENESIS_HASH, so the journal has to be empty, and no one else may append
  // while this writer is in use: its remembered hash would no longer be that of the last row.
  explicit JournalWriter(Database& db)
      : insert_(db,
                "INSERT INTO journal (at, type, ref_id, user_id, digest, prev_hash, hash) VALUES (?, ?, ?, ?, ?, ?, ?)") {}
  void append(const std::string& at, std::string_view type, const std::string& refId, const std::string& userId,
              const json& payload) {
    // The entry stores a digest of the payload instead of the payload itself. Its hash covers the
    // previous hash too, so changing or removing an entry breaks the links that follow.
    const std::string digest = store::sha256Hex(store::canonicalJson(payload));
    std::string text;
    text.reserve(256);
    text.append(prev_).append("|").append(at).append("|").append(type).append("|").append(refId);
    text.append("|").append(userId).append("|").append(digest);
    std::string hash = store::sha256Hex(text);
    insert_(at, type, refId, userId, digest, prev_, hash);
    // Moved on only after the insert has succeeded; a failed insert throws and leaves the chain at
    // the last written entry.
    prev_ = std::move(hash);
  }

 private:
  Insert insert_;
  std::string prev_{store::GENESIS_HASH};
};

}  // namespace

// A larger shape than the default, covering 1,825 days. As 2024 has a leap day, the last of them
// is 2025-12-30. The 20,000 variants go four each to the first 5,000 products.
ShopShape fiveYearShop() {
  ShopShape shape;
  shape.sales = 1'500'000;
  shape.products = 50'000;
  shape.variants = 20'000;
  shape.customers = 5'000;
  shape.days = 5 * 365;
  shape.suppliers = 20;
  shape.returnsPerThousand = 5;
  shape.firstDay = "2021-01-01";
  return shape;
}

// Estimates the number of sales that gives an image of about this many decimal megabytes: what is
// left after the fixed part, divided by the bytes per sale. A size within the fixed part gives 0
// sales; without that test the unsigned subtraction would wrap to a huge number.
ShopShape shopOfSize(std::size_t megabytes, bool saleMovements) {
  ShopShape shape;
  shape.saleMovements = saleMovements;
  const std::size_t bytes = megabytes * 1'000'000;
  const std::size_t perSale = saleMovements ? kImageBytesPerSaleWithMovements : kImageBytesPerSale;
  shape.sales = bytes > kImageBytesFixed ? static_cast<std::int64_t>((bytes - kImageBytesFixed) / perSale) : 0;
  return shape;
}

// Needs a database that has the schema but no data, because numbers, counters and the journal
// chain all start from the beginning. Writes the catalogue in one transaction, each day in its
// own, and the totals in a final one. The last day's session is left open.
GeneratedShop generateShop(Database& db, const ShopShape& shape) {
  using namespace std::chrono;
  // Each of these is a divisor or the end of a random range below, where zero would divide by
  // zero. Customers, variants, suppliers and sales may be zero; their parts are then skipped.
  if (shape.days < 1 || shape.products < 1 || shape.categories < 1 || shape.maxLinesPerSale < 1) {
    throw std::invalid_argument("a shop needs at least one day, product, category and line");
  }
  Random rng(shape.seed);
  GeneratedShop shop;
  const sys_days firstDay = parseDay(shape.firstDay);
  // Thirty days before the first day, so that staff, catalogue and opening stock are older than
  // any sale.
  const std::string setUpAt = isoAt(firstDay - days(30), hours(9));

  // ---- people, catalogue, customers ----
  std::vector<std::string> cashierIds;
  std::vector<Product> products;
  std::vector<std::string> customerNames, customerPhones;
  std::vector<std::string> supplierIds;
  db.tx([&] {
    Insert user(db, "INSERT INTO users (id, name, role, pin_hash, pin_salt, active, created_at) VALUES (?, ?, ?, ?, ?, 1, ?)");
    const std::pair<const char*, const char*> staff[] = {
        {"owner", "صاحب المحل"}, {"manager", "مسير المحل"}, {"cashier", "أمين الصندوق 1"}, {"cashier", "أمين الصندوق 2"}};
    for (const auto& [role, name] : staff) {
      const std::string id = rng.uuid();
      user(id, name, role, "kJ8s2nW0q1VxYpZ4m7Tn3cQ9rB5eH6uA1fD2gL0sK8o=", "c2FsdC1mb3ItYmVuY2g=", setUpAt);
      if (std::string_view(role) == "owner") shop.ownerId = id;
      // Two of the four staff are cashiers. They take the days in turn, and the first is the one
      // describeShop finds again by lowest rowid.
      if (std::string_view(role) == "cashier") cashierIds.push_back(id);
    }
    shop.cashierId = cashierIds.front();

    Insert category(db, "INSERT INTO categories (id, name, color, sort) VALUES (?, ?, ?, ?)");
    std::vector<std::string> categoryIds;
    for (int i = 0; i < shape.categories; ++i) {
      categoryIds.push_back(rng.uuid());
      std::string name(kCategoryNames[static_cast<std::size_t>(i) % kCategoryNames.size()]);
      // Past the 20 names the list repeats with a number: category 20 takes the first name plus "
      // 2", category 40 the same plus " 3".
      if (i >= static_cast<int>(kCategoryNames.size())) name += " " + std::to_string(i / kCategoryNames.size() + 1);
      category(categoryIds.back(), name, "#2563eb", i);
    }

    Insert product(db,
                   "INSERT INTO products (id, name, sku, barcode, category_id, price, cost, tax_rate, unit, favorite, "
                   "low_stock, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'piece', ?, ?, ?, ?)");
    Insert stockItem(db, "INSERT INTO stock_items (item_key, product_id, qty, updated_at) VALUES (?, ?, 0, ?)");
    for (int i = 0; i < shape.products; ++i) {
      Product p;
      p.id = rng.uuid();
      p.name = std::string(rng.pick(kProductNouns)) + " " + std::string(rng.pick(kBrands)) + " - " +
               std::string(rng.pick(kProductQualities));
      // From 5 to 900 dirhams in hundredths, three in ten with 50 added, so 500 to 90,050. The
      // cost is 45 to 80% of that, cut to a whole number: 12,050 at 45% gives 5,422.
      p.price = rng.between(5, 900) * 100 + (rng.percent(30) ? 50 : 0);
      p.cost = p.price * rng.between(45, 80) / 100;
      // The second draw only splits the 40% the first one left, so the shares are about 60% at 20%
      // tax, 20% at 10% and 20% untaxed.
      p.taxRate = rng.percent(60) ? 2000 : (rng.percent(50) ? 1000 : 0);
      char sku[32];
      std::snprintf(sku, sizeof sku, "SKU-%06d", i + 1);
      product(p.id, p.name, sku, ean13(rng), categoryIds[rng.next() % categoryIds.size()], p.price, p.cost, p.taxRate,
              rng.percent(5) ? 1 : 0, rng.between(0, 10), setUpAt, setUpAt);
      // The quantity starts at 0 and is set in the last transaction, when sales and deliveries are
      // known.
      stockItem("p:" + p.id, p.id, setUpAt);
      // productIds and productPrices run in parallel, so one index names a product and its price.
      // Callers rely on this, and describeShop restores the same order from rowid.
      shop.productIds.push_back(p.id);
      shop.productPrices.push_back(p.price);
      products.push_back(std::move(p));
    }

    Insert variant(db, "INSERT INTO variants (id, product_id, kind, name, barcode) VALUES (?, ?, ?, ?, ?)");
    Insert variantStock(db,
                        "INSERT INTO stock_items (item_key, product_id, variant_id, qty, updated_at) VALUES (?, ?, ?, ?, ?)");
    constexpr std::array<std::pair<const char*, const char*>, 4> kVariants = {
        {{"size", "M"}, {"size", "L"}, {"color", "أسود"}, {"color", "أبيض"}}};
    for (int i = 0; i < shape.variants; ++i) {
      // Four variants in a row share a product: 0 to 3 belong to the first, 4 to 7 to the second.
      // With more than four per product the count wraps to the first product again.
      const Product& p = products[static_cast<std::size_t>(i / 4) % products.size()];
      const auto& [kind, name] = kVariants[static_cast<std::size_t>(i % 4)];
      const std::string id = rng.uuid();
      variant(id, p.id, kind, name, ean13(rng));
      // Variant stock gets its final quantity right away, since the generated sales and deliveries
      // only move the stock of whole products.
      variantStock("v:" + id, p.id, id, rng.between(0, 30), setUpAt);
    }

    Insert supplier(db, "INSERT INTO suppliers (id, name, phone, created_at) VALUES (?, ?, ?, ?)");
    for (int i = 0; i < shape.suppliers; ++i) {
      supplierIds.push_back(rng.uuid());
      supplier(supplierIds.back(), "مورد " + std::string(rng.pick(kBrands)) + " " + std::to_string(i + 1), phone(rng),
               setUpAt);
    }

    Insert customer(db, "INSERT INTO customers (id, name, phone, credit_limit, note, created_at) VALUES (?, ?, ?, ?, ?, ?)");
    for (int i = 0; i < shape.customers; ++i) {
      shop.customerIds.push_back(rng.uuid());
      customerNames.push_back(personName(rng));
      customerPhones.push_back(phone(rng));
      customer(shop.customerIds.back(), customerNames.back(), customerPhones.back(), rng.percent(20) ? 500000 : 0,
               rng.percent(10) ? "يفضل التواصل عبر الواتساب" : nullptr, setUpAt);
    }
  });
  // ---- the year of selling ----
  Insert openSession(db, "INSERT INTO sessions (id, number, user_id, opened_at, opening_cash) VALUES (?, ?, ?, ?, ?)");
  // Prepared here, outside the daily transactions, so that one statement serves all days.
  Insert closeSession(db,
                      "UPDATE sessions SET closed_at = ?, closed_by = ?, expected_cash = ?, counted_cash = ?, "
                      "difference = ?, note = ?, report = ? WHERE id = ?");
  Insert sale(db,
              "INSERT INTO sales (id, number, created_at, user_id, session_id, customer_id, customer_name, customer_phone, "
              "subtotal, discount, tax, total, cost_total, paid, change_due, credit, note) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
  Insert saleLine(db,
                  "INSERT INTO sale_lines (id, sale_id, product_id, name, qty, unit_price, unit_cost, line_discount, "
                  "cart_discount, tax_rate, tax, total) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 0, ?, ?, ?)");
  Insert payment(db, "INSERT INTO sale_payments (id, sale_id, method, amount) VALUES (?, ?, ?, ?)");
  Insert movement(db,
                  "INSERT INTO stock_movements (id, item_key, product_id, delta, kind, ref_type, ref_id, unit_cost, "
                  "user_id, created_at, sync_state) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 'local')");
  Insert ledger(db,
                "INSERT INTO customer_ledger (id, customer_id, kind, amount, ref_id, user_id, session_id, created_at) "
                "VALUES (?, ?, 'sale', ?, ?, ?, ?, ?)");
  Insert expense(db,
                 "INSERT INTO expenses (id, created_at, category, amount, method, note, user_id, session_id) "
                 "VALUES (?, ?, ?, ?, 'cash', ?, ?, ?)");
  Insert purchase(db,
                  "INSERT INTO purchases (id, number, supplier_id, created_at, user_id, total, paid, reference) "
                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  Insert purchaseLine(db,
                      "INSERT INTO purchase_lines (id, purchase_id, product_id, qty, unit_cost, total) "
                      "VALUES (?, ?, ?, ?, ?, ?)");
  Insert supplierLedger(db,
                        "INSERT INTO supplier_ledger (id, supplier_id, kind, amount, method, ref_id, user_id, created_at) "
                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)");
  Insert saleReturn(db,
                    "INSERT INTO returns (id, number, sale_id, created_at, user_id, session_id, total, cost_total, "
                    "refund_method, reason, restock) VALUES (?, ?, ?, ?, ?, ?, ?, ?, 'cash', ?, 1)");
  Insert returnLine(db, "INSERT INTO return_lines (id, return_id, sale_line_id, qty, amount) VALUES (?, ?, ?, ?, ?)");
  // Returns add to rows already written. The journal record of a sale leaves out refunded_total
  // and returned_qty, so these updates do not make it differ from its row.
  Insert refunded(db, "UPDATE sales SET refunded_total = refunded_total + ? WHERE id = ?");
  Insert returnedQty(db, "UPDATE sale_lines SET returned_qty = returned_qty + 1 WHERE id = ?");
  JournalWriter journal(db);
  std::int64_t purchaseNumber = 0, returnNumber = 0;

  // Opening stock, before the first day; its quantity is known once the year is sold.
  std::vector<std::string> openingIds;
  db.tx([&] {
    for (auto& p : products) {
      // The ids are kept in the order of products, so the last transaction can find the opening
      // row of product i and replace its zero delta.
      openingIds.push_back(rng.uuid());
      movement(openingIds.back(), "p:" + p.id, p.id, std::int64_t{0}, "opening", nullptr, nullptr, p.cost, shop.ownerId,
               setUpAt);
    }
  });

  std::int64_t saleNumber = 0;
  // The remainder goes one by one to the first days. 1,500,000 sales over 1,825 days make 821 a
  // day with 1,675 left over, so days 0 to 1,674 get 822.
  const std::int64_t perDay = shape.sales / shape.days;
  const std::int64_t extra = shape.sales % shape.days;
  const auto openingMs = duration_cast<milliseconds>(hours(8));
  const auto sellingMs = duration_cast<milliseconds>(hours(12));  // 09:00 to 21:00 UTC

  for (int d = 0; d < shape.days; ++d) {
    const sys_days day = firstDay + days(d);
    const bool lastDay = d == shape.days - 1;
    const std::int64_t todaysSales = perDay + (d < extra ? 1 : 0);
    db.tx([&] {
      const std::string sessionId = rng.uuid();
      // The cashiers alternate by day. This one opens and closes the session and signs the
      // returns, even when the owner makes some of the sales.
      const std::string cashier = cashierIds[static_cast<std::size_t>(d) % cashierIds.size()];
      const std::string openedAt = isoAt(day, openingMs);
      const std::int64_t openingCash = 50000;
      // cashIn follows the drawer and loses the refunds in the evening, while cashTotal stays the
      // net cash taken from sales, as the report shows it.
      std::int64_t cashIn = 0, cashTotal = 0, cardTotal = 0, creditTotal = 0, salesTotal = 0;
      // The first line of each of today's sales, for the returns of the evening.
      std::vector<std::pair<std::string, SaleLine>> todaysLines;

      openSession(sessionId, d + 1, cashier, openedAt, openingCash);
      journal.append(openedAt, "session_open", sessionId, cashier, {{"number", d + 1}, {"openingCash", openingCash}});

      for (std::int64_t s = 0; s < todaysSales; ++s) {
        const std::string saleId = rng.uuid();
        const auto offset = milliseconds(duration_cast<milliseconds>(hours(1)).count() +
                                         sellingMs.count() * s / std::max<std::int64_t>(todaysSales, 1) +
                                         rng.between(0, 999));
        const std::string at = isoAt(day, offset);
        const std::string& seller = rng.percent(85) ? cashier : shop.ownerId;
        ++saleNumber;

        std::vector<SaleLine> lines;
        const auto lineCount = rng.between(1, shape.maxLinesPerSale);
        std::int64_t subtotal = 0, discount = 0, tax = 0, costTotal = 0;
        for (std::int64_t l = 0; l < lineCount; ++l) {
          // A few products sell far more than the rest.
          const auto skew = static_cast<double>(rng.next() % 1'000'000) / 1'000'000.0;
          // Squaring a number in [0, 1) pulls it toward zero, and with it the index toward the
          // front: half of the lines fall on the first quarter of the catalogue, a tenth on its
          // first hundredth. The factor stays below 1, so the index stays within the vector.
          Product& p = products[static_cast<std::size_t>(skew * skew * static_cast<double>(products.size()))];
          SaleLine line{rng.uuid(), &p, rng.percent(80) ? 1 : rng.between(2, 4), 0, 0, 0};
          const std::int64_t gross = line.qty * p.price;
          // About one line in twelve is reduced by 5 to 20% of its gross amount, cut to a whole
          // number: 2 pieces at 12,050 with 15% off lose 3,615.
          if (rng.percent(8)) line.lineDiscount = gross * rng.between(5, 20) / 100;
          line.total = gross - line.lineDiscount;
          line.tax = includedTax(line.total, p.taxRate);
          subtotal += gross;
          discount += line.lineDiscount;
          tax += line.tax;
          costTotal += line.qty * p.cost;
          p.sold += line.qty;
          lines.push_back(line);
        }
        // Equals the sum of the line totals. The tax is already inside and must not be added.
        const std::int64_t total = subtotal - discount;

        std::optional<std::string> customerId, customerName, customerPhone;
        // The draw comes before the test for customers, so it is made for a shop without any as
        // well. Name and phone are copied into the sale row beside the id.
        if (rng.percent(shape.customerSharePercent) && !shop.customerIds.empty()) {
          const auto c = rng.next() % shop.customerIds.size();
          customerId = shop.customerIds[c];
          customerName = customerNames[c];
          customerPhone = customerPhones[c];
        }

        // Payments: mostly cash rounded up to the next 10 DH, some card, some split, a little credit.
        std::vector<std::pair<std::string, std::int64_t>> payments;
        std::int64_t paid = 0, change = 0, credit = 0;
        const auto kind = rng.between(1, 100);
        // Credit needs a customer to owe it. Customers with 1 to 20 buy on credit; without a
        // customer these numbers fall through to cash, which then has 72 in 100 instead of 52.
        // Card has 22 and split payment 6 in both cases.
        if (customerId && kind <= 20) {
          credit = total;
          payments.emplace_back("credit", total);
        } else if (kind <= 72) {
          // A total of 12,050 is paid with 13,000 and gives 950 back; one of exactly 12,000 stays
          // as it is, with no change.
          paid = (total + 999) / 1000 * 1000;
          change = paid - total;
          payments.emplace_back("cash", paid);
        } else if (kind <= 94) {
          paid = total;
          payments.emplace_back("card", total);
        } else {
          // The card takes the rest rather than a second half, so an odd total still adds up:
          // 12,051 splits into 6,025 and 6,026.
          const std::int64_t cash = total / 2;
          paid = total;
          payments.emplace_back("cash", cash);
          payments.emplace_back("card", total - cash);
        }
        if (credit > 0) paid = 0;

        std::optional<std::string> note;
        if (rng.percent(12)) note = std::string(rng.pick(kSaleNotes));
        sale(saleId, saleNumber, at, seller, sessionId, customerId, customerName, customerPhone, subtotal, discount, tax,
             total, costTotal, paid, change, credit, note);

        json lineRows = json::array();
        for (const auto& line : lines) {
          const Product& p = *line.product;
          saleLine(line.id, saleId, p.id, p.name, line.qty, p.price, p.cost, line.lineDiscount, p.taxRate, line.tax,
                   line.total);
          // Without sale movements the image is much smaller. stock_items still comes out the
          // same, because it is computed from the totals in Product and not from these rows.
          if (shape.saleMovements) {
            movement(rng.uuid(), "p:" + p.id, p.id, -line.qty, "sale", "sale", saleId, p.cost, seller, at);
          }
          // Must hold the same values as the sale_lines row just written, including the columns
          // left NULL or 0, or the digest would not match a record rebuilt from the table.
          lineRows.push_back({{"id", line.id},
                              {"product_id", p.id},
                              {"color_id", nullptr},
                              {"size_id", nullptr},
                              {"name", p.name},
                              {"qty", line.qty},
                              {"unit_price", p.price},
                              {"unit_cost", p.cost},
                              {"line_discount", line.lineDiscount},
                              {"cart_discount", 0},
                              {"tax", line.tax},
                              {"total", line.total}});
        }
        json paymentRows = json::array();
        for (const auto& [method, amount] : payments) {
          payment(rng.uuid(), saleId, method, amount);
          paymentRows.push_back({{"method", method}, {"amount", amount}});
          if (method == "cash") cashIn += amount;
          if (method == "cash") cashTotal += amount;
          if (method == "card") cardTotal += amount;
        }
        // The payment row holds the cash handed over, so the change has to come off here: 13,000
        // in and 950 out leave 12,050 in the drawer.
        cashIn -= change;
        cashTotal -= change;
        if (credit > 0) {
          creditTotal += credit;
          // customerId can be read without a test, because credit is only set for a sale that has
          // a customer. A positive amount is a debt, and the balances are summed from these rows
          // at the end.
          ledger(rng.uuid(), *customerId, credit, saleId, seller, sessionId, at);
        }
        salesTotal += total;

        // The record verification rebuilds from these rows: lines by id, payments by method and amount.
        std::sort(lineRows.begin(), lineRows.end(),
                  [](const json& a, const json& b) { return a["id"].get_ref<const std::string&>() < b["id"].get_ref<const std::string&>(); });
        // Split payments are written cash first, but "card" sorts before "cash", so without this
        // step their record would be in another order.
        std::sort(paymentRows.begin(), paymentRows.end(), [](const json& a, const json& b) {
          return std::pair(a["method"].get_ref<const std::string&>(), a["amount"].get<std::int64_t>()) <
                 std::pair(b["method"].get_ref<const std::string&>(), b["amount"].get<std::int64_t>());
        });
        const json record = {
            {"sale",
             {{"id", saleId}, {"number", saleNumber}, {"created_at", at}, {"user_id", seller},
              {"customer_id", customerId ? json(*customerId) : json(nullptr)}, {"subtotal", subtotal},
              {"discount", discount}, {"tax", tax}, {"total", total}, {"cost_total", costTotal}, {"paid", paid},
              {"change_due", change}, {"credit", credit}}},
            {"lines", std::move(lineRows)},
            {"payments", std::move(paymentRows)},
        };
        journal.append(at, "sale", saleId, seller, record);
        // Kept only when the shape asks for returns. A sale offers just its first line, so no sale
        // has more than one return.
        if (shape.returnsPerThousand > 0) todaysLines.emplace_back(saleId, lines.front());
        shop.lastSaleAt = at;
        shop.saleLines += static_cast<std::int64_t>(lines.size());
      }

      // One piece of a few of today's sales comes back in the evening, refunded in cash.
      std::int64_t refunds = 0;
      // Rounded down: 822 sales at 5 per thousand give 4 returns, and fewer than 200 sales give
      // none. The rate must not exceed 1,000, or the loop would draw from an empty list.
      const auto todaysReturns = static_cast<std::int64_t>(todaysLines.size()) * shape.returnsPerThousand / 1000;
      for (std::int64_t r = 0; r < todaysReturns; ++r) {
        // Each line at most once, so no more comes back than was sold.
        const auto pick = rng.next() % todaysLines.size();
        // Swapping the pick to the end makes removing it cheap, as the order of the rest does not
        // matter. The pair is moved out before pop_back destroys it.
        std::swap(todaysLines[pick], todaysLines.back());
        const auto [saleId, line] = std::move(todaysLines.back());
        todaysLines.pop_back();
        const std::string returnId = rng.uuid();
        const std::string at = isoAt(day, minutes(21 * 60 + 10 + static_cast<int>(r)));
        // The price of one piece after its discount, rounded down: 10,000 for three pieces refunds
        // 3,333, so a refund never exceeds its share of the line.
        const std::int64_t amount = line.total / line.qty;
        // The line holds a pointer to const, so its position in the vector is used to reach the
        // product for writing.
        Product& p = products[static_cast<std::size_t>(line.product - products.data())];
        ++returnNumber;
        saleReturn(returnId, returnNumber, saleId, at, cashier, sessionId, amount, p.cost, "المقاس غير مناسب");
        returnLine(rng.uuid(), returnId, line.id, std::int64_t{1}, amount);
        refunded(amount, saleId);
        returnedQty(line.id);
        if (shape.saleMovements) {
          movement(rng.uuid(), "p:" + p.id, p.id, std::int64_t{1}, "return", "return", returnId, p.cost, cashier, at);
        }
        // The piece goes back on the shelf, so the closing stock must count it as unsold.
        p.sold -= 1;
        const json returned = json::array({{{"saleLineId", line.id}, {"qty", 1}, {"amount", amount}}});
        journal.append(at, "return", returnId, cashier,
                       {{"saleId", saleId}, {"total", amount}, {"refundMethod", "cash"}, {"lines", returned}});
        refunds += amount;
      }
      cashIn -= refunds;

      // A weekly delivery from the suppliers in turn, half of it paid from the bank, the rest owed.
      if (!supplierIds.empty() && d % 7 == 1) {
        const std::string purchaseId = rng.uuid();
        // One delivery every seven days, on days 1, 8, 15 and so on; d / 7 counts the weeks and
        // passes the suppliers in turn.
        const std::string& supplierId = supplierIds[static_cast<std::size_t>(d / 7) % supplierIds.size()];
        const std::string at = isoAt(day, hours(10));
        std::int64_t total = 0;
        json journalLines = json::array();
        std::vector<std::tuple<Product*, std::int64_t, std::int64_t>> received;
        for (int l = 0; l < 8; ++l) {
          Product& p = products[rng.next() % products.size()];
          const std::int64_t qty = rng.between(6, 48);
          // The lines are collected first because the purchase row, written before them, needs
          // their total.
          received.emplace_back(&p, qty, qty * p.cost);
          total += qty * p.cost;
        }
        const std::int64_t paid = total / 2;
        ++purchaseNumber;
        purchase(purchaseId, purchaseNumber, supplierId, at, shop.ownerId, total, paid, "BL-" + std::to_string(purchaseNumber));
        for (const auto& [product, qty, lineTotal] : received) {
          Product& p = *product;
          purchaseLine(rng.uuid(), purchaseId, p.id, qty, p.cost, lineTotal);
          if (shape.saleMovements) {
            movement(rng.uuid(), "p:" + p.id, p.id, qty, "purchase", "purchase", purchaseId, p.cost, shop.ownerId, at);
          }
          p.purchased += qty;
          journalLines.push_back({{"productId", p.id}, {"qty", qty}, {"unitCost", p.cost}});
        }
        // The purchase adds the full total and the payment takes off half, so the sum is what the
        // shop still owes: for 100,001 the payment is 50,000 and 50,001 remains.
        supplierLedger(rng.uuid(), supplierId, "purchase", total, nullptr, purchaseId, shop.ownerId, at);
        supplierLedger(rng.uuid(), supplierId, "payment", -paid, "transfer", purchaseId, shop.ownerId, at);
        journal.append(at, "purchase", purchaseId, shop.ownerId,
                       {{"number", purchaseNumber}, {"total", total}, {"paid", paid}, {"lines", std::move(journalLines)}});
      }

      std::int64_t expenses = 0;
      if (d % 7 == 3) {
        const std::string expenseId = rng.uuid();
        const std::string at = isoAt(day, minutes(21 * 60 + 30));
        // Between 50 and 800 dirhams, paid in cash, so the amount is also taken off the cash
        // expected at closing.
        expenses = rng.between(50, 800) * 100;
        const std::string category(rng.pick(kExpenseCategories));
        expense(expenseId, at, category, expenses, "أداء نقدي من الصندوق", shop.ownerId, sessionId);
        journal.append(at, "expense", expenseId, shop.ownerId,
                       {{"category", category}, {"amount", expenses}, {"method", "cash"}});
      }

      if (lastDay) {
        // The last session stays open so that benchmarks can sell into it. The return leaves only
        // this day's function, after its sales, returns and expenses have been written.
        shop.openSessionId = sessionId;
        return;
      }
      const std::string closedAt = isoAt(day, hours(22));
      // cashIn is already net of change and refunds. An opening 50,000 with 1,000,000 taken and
      // 30,000 spent should leave 1,020,000.
      const std::int64_t expected = openingCash + cashIn - expenses;
      // On about one day in ten the drawer is 1 to 50 dirhams short, never over, and the session
      // then gets a note.
      const std::int64_t counted = expected - (rng.percent(10) ? rng.between(1, 50) * 100 : 0);
      // Stored as text in the session row and digested in the journal, so both come from this one
      // object. Its cashIn key is not the local cashIn, which enters through expectedCash.
      const json report = {{"sessionId", sessionId},
                           {"number", d + 1},
                           {"openedAt", openedAt},
                           {"closedAt", closedAt},
                           {"openingCash", openingCash},
                           {"salesCount", todaysSales},
                           {"salesTotal", salesTotal},
                           {"byMethod", {{"cash", cashTotal}, {"card", cardTotal}, {"credit", creditTotal}, {"transfer", 0}}},
                           {"refunds", refunds},
                           {"cashIn", 0},
                           {"cashOut", 0},
                           {"expenses", expenses},
                           {"expectedCash", expected},
                           {"countedCash", counted},
                           {"difference", counted - expected}};
      closeSession(closedAt, cashier, expected, counted, counted - expected,
                   counted == expected ? nullptr : "فرق بسيط في الصندوق", report.dump(), sessionId);
      journal.append(closedAt, "session_close", sessionId, cashier, report);
    });
  }


  // Stock: what was opened with minus what was sold; balances of credit customers; counters.
  db.tx([&] {
    Insert opening(db, "UPDATE stock_movements SET delta = ? WHERE id = ?");
    Insert stock(db, "UPDATE stock_items SET qty = ?, updated_at = ? WHERE item_key = ?");
    for (std::size_t i = 0; i < products.size(); ++i) {
      const Product& p = products[i];
      // Opening stock covers whatever deliveries did not, plus 5 to 60 pieces that remain. With
      // 120 sold, 100 delivered and a draw of 17, it opens with 37 and closes with 37 + 100 - 120
      // = 17. With 200 delivered it opens with 17 and closes with 97.
      const std::int64_t opened = std::max<std::int64_t>(p.sold - p.purchased, 0) + rng.between(5, 60);
      opening(opened, openingIds[i]);
      // This is also the sum of the product's movements when sale movements are generated. A shop
      // without sales has no last sale time and keeps the set-up time.
      stock(opened + p.purchased - p.sold, shop.lastSaleAt.empty() ? setUpAt : shop.lastSaleAt, "p:" + p.id);
    }
    // Summed from the ledger rather than counted along, so the two agree. COALESCE gives 0 to
    // customers without entries, where SUM alone would be NULL.
    db.run(
        "UPDATE customers SET balance = (SELECT COALESCE(SUM(amount), 0) FROM customer_ledger "
        "WHERE customer_id = customers.id)");
    db.run(
        "UPDATE suppliers SET balance = (SELECT COALESCE(SUM(amount), 0) FROM supplier_ledger "
        "WHERE supplier_id = suppliers.id)");
    // Each counter holds the last number used, so sales posted afterwards continue without
    // repeating one.
    db.run("INSERT INTO counters (name, value) VALUES ('sale', ?), ('session', ?), ('purchase', ?), ('return', ?)",
           json::array({saleNumber, shape.days, purchaseNumber, returnNumber}));
    db.run("INSERT INTO settings (key, value) VALUES ('store_name', 'متجر الأطلس'), ('store_city', 'الدار البيضاء')");
  });
  shop.sales = saleNumber;
  return shop;
}

// Recovers from a stored image what generateShop returns directly. A field added to GeneratedShop
// has to be filled in both places. Sorting by rowid gives the order of insertion, which keeps ids
// and prices in the order a fresh shop has.
GeneratedShop describeShop(Database& db) {
  GeneratedShop shop;
  auto text = [&](const char* sql) {
    const auto v = db.value(sql);
    // NULL or a missing row becomes an empty string, for instance the last sale time of a shop
    // without sales.
    return v.is_string() ? v.get<std::string>() : std::string();
  };
  shop.ownerId = text("SELECT id FROM users WHERE role = 'owner' ORDER BY rowid LIMIT 1");
  shop.cashierId = text("SELECT id FROM users WHERE role = 'cashier' ORDER BY rowid LIMIT 1");
  for (const auto& row : db.all("SELECT id, price FROM products ORDER BY rowid")) {
    shop.productIds.push_back(row["id"]);
    shop.productPrices.push_back(row["price"]);
  }
  for (const auto& row : db.all("SELECT id FROM customers ORDER BY rowid")) shop.customerIds.push_back(row["id"]);
  // In a generated image only the last day's session has no closing time.
  shop.openSessionId = text("SELECT id FROM sessions WHERE closed_at IS NULL ORDER BY opened_at DESC LIMIT 1");
  shop.sales = db.value("SELECT count(*) FROM sales").get<std::int64_t>();
  shop.saleLines = db.value("SELECT count(*) FROM sale_lines").get<std::int64_t>();
  shop.lastSaleAt = text("SELECT max(created_at) FROM sales");
  return shop;
}

// Returns the database together with its description. With no cache directory set, cached stays
// empty, and the shop is generated without being stored.
ShopDatabase makeShop(const ShopShape& shape) {
  namespace fs = std::filesystem;
  const char* cacheDir = std::getenv("QASIROLA_BENCH_CACHE");
  fs::path cached;
  if (cacheDir && *cacheDir) {
    // Every field of the shape and the generator's own version name the image.
    char name[256];
    // A new field of ShopShape must join this name, or shops that differ only in that field would
    // share one image.
    std::snprintf(name, sizeof name, "shop-v%d-%lld-%d-%d-%d-%d-%d-%d-%d-%s-%llu-%d-%d-%d.db", kGeneratorVersion,
                  static_cast<long long>(shape.sales), shape.products, shape.categories, shape.customers, shape.days,
                  shape.maxLinesPerSale, shape.customerSharePercent, shape.saleMovements ? 1 : 0,
                  shape.firstDay.c_str(), static_cast<unsigned long long>(shape.seed), shape.variants, shape.suppliers,
                  shape.returnsPerThousand);
    cached = fs::path(cacheDir) / name;
    std::error_code error;
    // The form with an error code does not throw for a missing file. A missing, empty or
    // unreadable file leads to a fresh shop, but a read that fails halfway throws.
    const auto size = fs::file_size(cached, error);
    std::ifstream in(cached, std::ios::binary);
    if (!error && size > 0 && in) {
      // Read piece by piece into the image the database then takes over without a copy.
      ChunkedImage image;
      std::vector<char> piece(ChunkedImage::CHUNK_SIZE);
      for (std::uint64_t done = 0; done < size;) {
        // The last piece may be shorter than a chunk. Reading no more than what remains keeps the
        // stream from hitting its end and reporting a failure.
        const auto take = static_cast<std::size_t>(std::min<std::uint64_t>(piece.size(), size - done));
        if (!in.read(piece.data(), static_cast<std::streamsize>(take))) {
          throw std::runtime_error("cannot read " + cached.string());
        }
        image.write(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(piece.data()), take), done);
        done += take;
      }
      auto db = Database::open(std::move(image));
      GeneratedShop shop = describeShop(*db);
      return {std::move(db), std::move(shop)};
    }
  }
  auto db = Database::create();
  GeneratedShop shop = generateShop(*db, shape);
  if (!cached.empty()) {
    fs::create_directories(cached.parent_path());
    // The image is written under another name and renamed once it is closed, so an interrupted run
    // leaves only a .partial file, which the lookup above ignores.
    const fs::path partial = cached.string() + ".partial";
    std::ofstream out(partial, std::ios::binary);
    db->freeze().image.forEachSpan([&out](std::span<const std::uint8_t> bytes) {
      out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    });
    out.close();
    fs::rename(partial, cached);
  }
  return {std::move(db), std::move(shop)};
}

// Built on the first call and shared by all callers in the process, so rows written by one
// benchmark are there for the next.
ShopDatabase& busyShop() {
  static ShopDatabase busy = [] {
    const char* years = std::getenv("QASIROLA_BENCH_YEARS");
    // Only the exact text "5" selects the long shape. The sales override comes after it and
    // applies to either shape; text that is not a number reads as 0 and gives a shop without
    // sales.
    ShopShape shape = years && std::string_view(years) == "5" ? fiveYearShop() : ShopShape{};
    if (const char* sales = std::getenv("QASIROLA_BENCH_SALES")) shape.sales = std::atoll(sales);
    const auto start = std::chrono::steady_clock::now();
    ShopDatabase b = makeShop(shape);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Pages times page size is the size of the database image, whether it was generated or loaded.
    // The bytes per sale below divide by at least 1, so a shop without sales can be reported too.
    const auto bytes = b.db->value("PRAGMA page_count").get<std::int64_t>() *
                       b.db->value("PRAGMA page_size").get<std::int64_t>();
    std::fprintf(stderr, "shop of %lld sales, %lld lines ready in %.1f s; image %.1f MB (%.0f bytes per sale)\n",
                 static_cast<long long>(b.shop.sales), static_cast<long long>(b.shop.saleLines), seconds,
                 static_cast<double>(bytes) / 1e6,
                 static_cast<double>(bytes) / static_cast<double>(std::max<std::int64_t>(b.shop.sales, 1)));
    return b;
  }();
  return busy;
}

}  // namespace qasirola::bench
