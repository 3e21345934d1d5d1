/*
 * Fills the state with a small sample catalogue covering plain products, one with unlimited stock
 * and one with variants. Everything goes through addProduct, the same way in as for products added
 * by a test.
 */
#include "sim_state.h"

namespace qasirola::sim {

void SimState::addDemoCatalogue() {
  // Prices and costs are in centimes: 8500 is 85 dirhams.
  const auto simple = [](std::string name, std::string sku, std::string barcode, std::string category,
                         std::int64_t price, std::int64_t cost, std::int64_t stock) {
    SimProduct product;
    product.name = std::move(name);
    product.sku = std::move(sku);
    product.barcode = std::move(barcode);
    product.category = std::move(category);
    product.price = price;
    product.cost = cost;
    product.stockQuantity = stock;
    return product;
  };
  addProduct(simple("زيت زيتون بكر 1 لتر", "OIL-1L", "6111245590011", "بقالة", 8500, 6200, 40));
  addProduct(simple("شاي أخضر 200 غ", "TEA-200", "6111000123454", "بقالة", 1850, 1200, 120));
  addProduct(simple("صابون بلدي", "SAV-01", "6111999000019", "تجميل", 2500, 1400, 15));

  SimProduct service = simple("تغليف هدية", "GIFT", "2000000000015", "خدمات", 1000, 0, 0);
  service.stockType = "unlimited";
  addProduct(service);

  SimProduct shirt = simple("قميص قطني", "TSHIRT", "6111555000101", "ملابس", 9900, 5500, 30);
  // Id 0 marks a new variant. Colours (12 + 10 + 8) and sizes (9 + 11 + 6 + 4) each add up to the
  // shirt's stock of 30.
  shirt.colors = {{0, "أبيض", 0, 12}, {0, "أسود", 0, 10}, {0, "أزرق", 500, 8}};
  shirt.sizes = {{0, "S", 0, 9}, {0, "M", 0, 11}, {0, "L", 0, 6}, {0, "XL", 1000, 4}};
  addProduct(shirt);
}

}  // namespace qasirola::sim
