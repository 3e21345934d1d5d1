/*
 * Brings a database to the current schema by running, in order, the numbered SQL scripts it has
 * not had yet. Each script builds on the tables and columns left by the ones before it, and a row
 * in schema_version records each one that has run. runMigrations reads the highest recorded number
 * once, skips the scripts up to it and runs the rest, each in a transaction with its own version
 * row. Besides creating tables, the later scripts convert or sum up rows already stored and
 * install triggers that keep those sums current, so part of the bookkeeping happens inside SQLite
 * whenever a row is written.
 */
#include "store/migrations.h"

#include <sqlite3.h>

#include "store/database.h"

namespace qasirola::store {
namespace {

// The base tables, which later scripts alter. The UNIQUE remote_id columns still admit many rows
// without a remote id, since SQLite treats NULLs as distinct. sale_lines and stock_movements hold
// product_id without a foreign key, so they can outlast a deleted product, while variants and
// stock_items are declared to go with it. These clauses act only while foreign key enforcement is
// on for the connection. The journal's seq is AUTOINCREMENT, so SQLite keeps its highest number in
// sqlite_sequence, where checkAnchor looks for it; a plain INTEGER PRIMARY KEY would leave no such
// row.
constexpr std::string_view kVersion1 = R"SQL(
CREATE TABLE settings (
  key TEXT PRIMARY KEY,
  value TEXT
);

CREATE TABLE users (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  role TEXT NOT NULL CHECK (role IN ('owner','manager','cashier')),
  pin_hash TEXT NOT NULL,
  pin_salt TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL
);

CREATE TABLE categories (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  color TEXT,
  sort INTEGER NOT NULL DEFAULT 0,
  remote_id INTEGER UNIQUE,
  active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE products (
  id TEXT PRIMARY KEY,
  remote_id INTEGER UNIQUE,
  origin TEXT NOT NULL DEFAULT 'local' CHECK (origin IN ('local','platform')),
  name TEXT NOT NULL,
  sku TEXT,
  barcode TEXT,
  category_id TEXT REFERENCES categories(id) ON DELETE SET NULL,
  price INTEGER NOT NULL DEFAULT 0,
  cost INTEGER NOT NULL DEFAULT 0,
  tax_rate INTEGER NOT NULL DEFAULT 0,
  track_stock INTEGER NOT NULL DEFAULT 1,
  unit TEXT NOT NULL DEFAULT 'piece',
  image TEXT,
  favorite INTEGER NOT NULL DEFAULT 0,
  low_stock INTEGER NOT NULL DEFAULT 0,
  active INTEGER NOT NULL DEFAULT 1,
  sellable INTEGER NOT NULL DEFAULT 1,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL
);
CREATE INDEX products_barcode ON products(barcode);
CREATE INDEX products_sku ON products(sku);
CREATE INDEX products_category ON products(category_id);

CREATE TABLE variants (
  id TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  kind TEXT NOT NULL CHECK (kind IN ('color','size')),
  remote_id INTEGER,
  name TEXT NOT NULL,
  price_delta INTEGER NOT NULL DEFAULT 0,
  barcode TEXT,
  track_stock INTEGER NOT NULL DEFAULT 1,
  active INTEGER NOT NULL DEFAULT 1,
  UNIQUE (kind, remote_id)
);
CREATE INDEX variants_product ON variants(product_id);
CREATE INDEX variants_barcode ON variants(barcode);

CREATE TABLE stock_items (
  item_key TEXT PRIMARY KEY,
  product_id TEXT NOT NULL REFERENCES products(id) ON DELETE CASCADE,
  variant_id TEXT REFERENCES variants(id) ON DELETE CASCADE,
  qty INTEGER NOT NULL DEFAULT 0,
  remote_qty INTEGER,
  remote_reserved INTEGER NOT NULL DEFAULT 0,
  remote_seq INTEGER NOT NULL DEFAULT 0,
  updated_at TEXT NOT NULL
);

CREATE TABLE stock_movements (
  id TEXT PRIMARY KEY,
  item_key TEXT NOT NULL,
  product_id TEXT NOT NULL,
  variant_id TEXT,
  delta INTEGER NOT NULL,
  kind TEXT NOT NULL,
  ref_type TEXT,
  ref_id TEXT,
  unit_cost INTEGER NOT NULL DEFAULT 0,
  note TEXT,
  user_id TEXT,
  created_at TEXT NOT NULL,
  sync_state TEXT NOT NULL DEFAULT 'local' CHECK (sync_state IN ('local','pending','synced')),
  synced_at TEXT
);
CREATE INDEX stock_movements_item ON stock_movements(item_key, created_at);
CREATE INDEX stock_movements_sync ON stock_movements(sync_state);
CREATE INDEX stock_movements_ref ON stock_movements(ref_type, ref_id);

CREATE TABLE customers (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT,
  balance INTEGER NOT NULL DEFAULT 0,
  credit_limit INTEGER NOT NULL DEFAULT 0,
  note TEXT,
  created_at TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1
);
CREATE INDEX customers_phone ON customers(phone);

CREATE TABLE customer_ledger (
  id TEXT PRIMARY KEY,
  customer_id TEXT NOT NULL REFERENCES customers(id),
  kind TEXT NOT NULL,
  amount INTEGER NOT NULL,
  method TEXT,
  ref_id TEXT,
  note TEXT,
  user_id TEXT,
  session_id TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX customer_ledger_customer ON customer_ledger(customer_id, created_at);

CREATE TABLE suppliers (
  id TEXT PRIMARY KEY,
  name TEXT NOT NULL,
  phone TEXT,
  balance INTEGER NOT NULL DEFAULT 0,
  note TEXT,
  created_at TEXT NOT NULL,
  active INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE supplier_ledger (
  id TEXT PRIMARY KEY,
  supplier_id TEXT NOT NULL REFERENCES suppliers(id),
  kind TEXT NOT NULL,
  amount INTEGER NOT NULL,
  method TEXT,
  ref_id TEXT,
  note TEXT,
  user_id TEXT,
  session_id TEXT,
  created_at TEXT NOT NULL
);

CREATE TABLE sessions (
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL,
  user_id TEXT NOT NULL,
  opened_at TEXT NOT NULL,
  opening_cash INTEGER NOT NULL DEFAULT 0,
  closed_at TEXT,
  closed_by TEXT,
  expected_cash INTEGER,
  counted_cash INTEGER,
  difference INTEGER,
  note TEXT,
  report TEXT
);

CREATE TABLE cash_moves (
  id TEXT PRIMARY KEY,
  session_id TEXT NOT NULL REFERENCES sessions(id),
  kind TEXT NOT NULL CHECK (kind IN ('in','out')),
  amount INTEGER NOT NULL,
  reason TEXT,
  user_id TEXT,
  created_at TEXT NOT NULL
);

CREATE TABLE sales (
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  created_at TEXT NOT NULL,
  user_id TEXT NOT NULL,
  session_id TEXT REFERENCES sessions(id),
  customer_id TEXT REFERENCES customers(id),
  customer_name TEXT,
  customer_phone TEXT,
  subtotal INTEGER NOT NULL,
  discount INTEGER NOT NULL DEFAULT 0,
  tax INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL,
  cost_total INTEGER NOT NULL DEFAULT 0,
  paid INTEGER NOT NULL DEFAULT 0,
  change_due INTEGER NOT NULL DEFAULT 0,
  credit INTEGER NOT NULL DEFAULT 0,
  refunded_total INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'completed' CHECK (status IN ('completed','partially_refunded','refunded')),
  note TEXT,
  push_platform INTEGER NOT NULL DEFAULT 0,
  remote_order_id INTEGER
);
CREATE INDEX sales_created ON sales(created_at);
CREATE INDEX sales_session ON sales(session_id);
CREATE INDEX sales_customer ON sales(customer_id);

CREATE TABLE sale_lines (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
  product_id TEXT NOT NULL,
  color_id TEXT,
  size_id TEXT,
  name TEXT NOT NULL,
  qty INTEGER NOT NULL,
  unit_price INTEGER NOT NULL,
  unit_cost INTEGER NOT NULL DEFAULT 0,
  line_discount INTEGER NOT NULL DEFAULT 0,
  cart_discount INTEGER NOT NULL DEFAULT 0,
  tax_rate INTEGER NOT NULL DEFAULT 0,
  tax INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL,
  returned_qty INTEGER NOT NULL DEFAULT 0
);
CREATE INDEX sale_lines_sale ON sale_lines(sale_id);
CREATE INDEX sale_lines_product ON sale_lines(product_id);

CREATE TABLE sale_payments (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
  method TEXT NOT NULL CHECK (method IN ('cash','card','transfer','credit')),
  amount INTEGER NOT NULL
);

CREATE TABLE returns (
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  sale_id TEXT NOT NULL REFERENCES sales(id),
  created_at TEXT NOT NULL,
  user_id TEXT NOT NULL,
  session_id TEXT,
  total INTEGER NOT NULL,
  cost_total INTEGER NOT NULL DEFAULT 0,
  refund_method TEXT NOT NULL,
  reason TEXT,
  restock INTEGER NOT NULL DEFAULT 1
);

CREATE TABLE return_lines (
  id TEXT PRIMARY KEY,
  return_id TEXT NOT NULL REFERENCES returns(id) ON DELETE CASCADE,
  sale_line_id TEXT NOT NULL REFERENCES sale_lines(id),
  qty INTEGER NOT NULL,
  amount INTEGER NOT NULL
);

CREATE TABLE purchases (
  id TEXT PRIMARY KEY,
  number INTEGER NOT NULL UNIQUE,
  supplier_id TEXT REFERENCES suppliers(id),
  created_at TEXT NOT NULL,
  user_id TEXT NOT NULL,
  total INTEGER NOT NULL,
  paid INTEGER NOT NULL DEFAULT 0,
  reference TEXT,
  note TEXT
);

CREATE TABLE purchase_lines (
  id TEXT PRIMARY KEY,
  purchase_id TEXT NOT NULL REFERENCES purchases(id) ON DELETE CASCADE,
  product_id TEXT NOT NULL,
  variant_id TEXT,
  qty INTEGER NOT NULL,
  unit_cost INTEGER NOT NULL,
  total INTEGER NOT NULL
);

CREATE TABLE expenses (
  id TEXT PRIMARY KEY,
  created_at TEXT NOT NULL,
  category TEXT NOT NULL,
  amount INTEGER NOT NULL,
  method TEXT NOT NULL DEFAULT 'cash',
  note TEXT,
  user_id TEXT,
  session_id TEXT
);
CREATE INDEX expenses_created ON expenses(created_at);

CREATE TABLE journal (
  seq INTEGER PRIMARY KEY AUTOINCREMENT,
  at TEXT NOT NULL,
  type TEXT NOT NULL,
  ref_id TEXT,
  user_id TEXT,
  digest TEXT NOT NULL,
  prev_hash TEXT NOT NULL,
  hash TEXT NOT NULL
);

CREATE TABLE counters (
  name TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);

CREATE TABLE outbox (
  id TEXT PRIMARY KEY,
  kind TEXT NOT NULL,
  payload TEXT NOT NULL,
  created_at TEXT NOT NULL,
  attempts INTEGER NOT NULL DEFAULT 0,
  last_error TEXT,
  state TEXT NOT NULL DEFAULT 'pending' CHECK (state IN ('pending','done','failed'))
);
CREATE INDEX outbox_state ON outbox(state, created_at);

CREATE TABLE sync_state (
  key TEXT PRIMARY KEY,
  value TEXT
);

CREATE TABLE stock_conflicts (
  id TEXT PRIMARY KEY,
  item_key TEXT NOT NULL,
  product_id TEXT NOT NULL,
  detected_at TEXT NOT NULL,
  local_qty INTEGER NOT NULL,
  platform_available INTEGER NOT NULL,
  note TEXT,
  resolved_at TEXT
);
)SQL";

// Both new columns may be NULL, and rows already in the outbox have NULL in them after this
// script, so a reader must accept that. The index serves a lookup of one kind in order of time,
// which outbox_state cannot do because it leads with the state. SQLite has no IF NOT EXISTS for
// ADD COLUMN: a second run would stop on the duplicate column name, so the script relies on the
// version check in runMigrations to run once.
constexpr std::string_view kVersion2 = R"SQL(
ALTER TABLE outbox ADD COLUMN result TEXT;
ALTER TABLE outbox ADD COLUMN user_id TEXT;
CREATE INDEX outbox_kind ON outbox(kind, created_at);
)SQL";

// A NOT NULL column can be added to a filled table only with a non-NULL default, so existing cash
// moves and expenses become 'counter' rows. Documents are numbered per type and year: a quote 1
// and an invoice 1 can share a year, but a second invoice 1 in that year is refused. Lines are
// declared to go with their document. Attachments name their owner by ref_type and ref_id without
// a foreign key, so deleting the owner leaves them behind. The primary key of remote_refs refuses
// a second row for the same command_id.
constexpr std::string_view kVersion3 = R"SQL(
ALTER TABLE cash_moves ADD COLUMN category TEXT;
ALTER TABLE cash_moves ADD COLUMN source TEXT NOT NULL DEFAULT 'counter';
ALTER TABLE cash_moves ADD COLUMN reversal_of TEXT;
ALTER TABLE expenses ADD COLUMN source TEXT NOT NULL DEFAULT 'counter';
ALTER TABLE expenses ADD COLUMN reversal_of TEXT;
CREATE INDEX cash_moves_session ON cash_moves(session_id, created_at);
CREATE INDEX expenses_session ON expenses(session_id, created_at);

CREATE TABLE attachments (
  id TEXT PRIMARY KEY,
  ref_type TEXT NOT NULL,
  ref_id TEXT NOT NULL,
  mime TEXT NOT NULL,
  data TEXT NOT NULL,
  width INTEGER,
  height INTEGER,
  bytes INTEGER NOT NULL,
  note TEXT,
  source TEXT NOT NULL DEFAULT 'counter',
  user_id TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX attachments_ref ON attachments(ref_type, ref_id);

CREATE TABLE documents (
  id TEXT PRIMARY KEY,
  type TEXT NOT NULL CHECK (type IN ('quote','invoice')),
  year INTEGER NOT NULL,
  number INTEGER NOT NULL,
  ref TEXT NOT NULL,
  status TEXT NOT NULL DEFAULT 'draft',
  customer_id TEXT,
  customer_name TEXT NOT NULL,
  customer_phone TEXT,
  customer_address TEXT,
  customer_ice TEXT,
  issue_date TEXT NOT NULL,
  due_date TEXT,
  subtotal INTEGER NOT NULL DEFAULT 0,
  discount INTEGER NOT NULL DEFAULT 0,
  tax INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL DEFAULT 0,
  paid INTEGER NOT NULL DEFAULT 0,
  prices_include_tax INTEGER NOT NULL DEFAULT 1,
  notes TEXT,
  terms TEXT,
  template TEXT,
  source_doc_id TEXT,
  sale_id TEXT,
  source TEXT NOT NULL DEFAULT 'counter',
  user_id TEXT,
  created_at TEXT NOT NULL,
  updated_at TEXT NOT NULL,
  UNIQUE (type, year, number)
);
CREATE INDEX documents_type_date ON documents(type, issue_date);

CREATE TABLE document_lines (
  id TEXT PRIMARY KEY,
  document_id TEXT NOT NULL REFERENCES documents(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  product_id TEXT,
  name TEXT NOT NULL,
  description TEXT,
  unit TEXT,
  qty_milli INTEGER NOT NULL,
  unit_price INTEGER NOT NULL,
  discount_bp INTEGER NOT NULL DEFAULT 0,
  tax_rate INTEGER NOT NULL DEFAULT 0,
  tax INTEGER NOT NULL DEFAULT 0,
  total INTEGER NOT NULL
);
CREATE INDEX document_lines_doc ON document_lines(document_id, position);

CREATE TABLE remote_refs (
  command_id TEXT PRIMARY KEY,
  ref_type TEXT NOT NULL,
  ref_id TEXT NOT NULL,
  created_at TEXT NOT NULL
);
)SQL";

// SQLite cannot alter a CHECK in place, so allowing 'cod' means building a new table, copying the
// rows, dropping the old table and taking over its name. The copy must come before the drop. No
// foreign key in these scripts points at sale_payments, so the drop strands no row. Existing sales
// get the channel 'shop', the value saleDigestRecord tests for; another default would add an
// "online" part to their records and change their digests. The pair of remote_order_id and cycle
// is unique, so one order can be entered again under cycle 2.
constexpr std::string_view kVersion4 = R"SQL(
CREATE TABLE sale_payments_v4 (
  id TEXT PRIMARY KEY,
  sale_id TEXT NOT NULL REFERENCES sales(id) ON DELETE CASCADE,
  method TEXT NOT NULL CHECK (method IN ('cash','card','transfer','credit','cod')),
  amount INTEGER NOT NULL
);
INSERT INTO sale_payments_v4 (id, sale_id, method, amount) SELECT id, sale_id, method, amount FROM sale_payments;
DROP TABLE sale_payments;
ALTER TABLE sale_payments_v4 RENAME TO sale_payments;
CREATE INDEX sale_payments_sale ON sale_payments(sale_id);

ALTER TABLE sales ADD COLUMN channel TEXT NOT NULL DEFAULT 'shop';
ALTER TABLE sales ADD COLUMN delivery_fee INTEGER NOT NULL DEFAULT 0;
CREATE INDEX sales_channel ON sales(channel, created_at);

CREATE TABLE online_orders (
  id TEXT PRIMARY KEY,
  remote_order_id INTEGER NOT NULL,
  cycle INTEGER NOT NULL DEFAULT 1,
  sale_id TEXT NOT NULL REFERENCES sales(id),
  return_id TEXT REFERENCES returns(id),
  delivered_at TEXT NOT NULL,
  customer_name TEXT,
  customer_phone TEXT,
  city TEXT,
  address TEXT,
  payment TEXT NOT NULL DEFAULT 'cod' CHECK (payment IN ('cod','paid')),
  total INTEGER NOT NULL,
  delivery_fee INTEGER NOT NULL DEFAULT 0,
  balance INTEGER NOT NULL DEFAULT 0,
  status TEXT NOT NULL DEFAULT 'sold' CHECK (status IN ('sold','reversed')),
  platform_status TEXT NOT NULL DEFAULT 'delivered',
  imported_at TEXT NOT NULL,
  reversed_at TEXT,
  settled_at TEXT,
  UNIQUE (remote_order_id, cycle)
);
CREATE INDEX online_orders_delivered ON online_orders(delivered_at);
CREATE INDEX online_orders_balance ON online_orders(balance);

CREATE TABLE online_settlements (
  id TEXT PRIMARY KEY,
  online_order_id TEXT NOT NULL REFERENCES online_orders(id),
  batch_id TEXT NOT NULL,
  amount INTEGER NOT NULL,
  method TEXT NOT NULL CHECK (method IN ('cash','transfer')),
  session_id TEXT REFERENCES sessions(id),
  user_id TEXT,
  note TEXT,
  created_at TEXT NOT NULL
);
CREATE INDEX online_settlements_order ON online_settlements(online_order_id);
CREATE INDEX online_settlements_session ON online_settlements(session_id, created_at);
)SQL";

// Running sums of the sales, kept by triggers on every table they come from, so that a report over
// months reads a few rows per day or month instead of every sale and line. Days and months are UTC
// (the first 10 or 7 characters of `created_at`); a report reads the parts of its period that do not
// cover whole buckets from the sales themselves.
constexpr std::string_view kVersion5 = R"SQL(
CREATE INDEX returns_created ON returns(created_at);
CREATE INDEX return_lines_line ON return_lines(sale_line_id);

CREATE TABLE sales_daily (
  day TEXT NOT NULL,
  channel TEXT NOT NULL,
  sales_count INTEGER NOT NULL,
  subtotal INTEGER NOT NULL,
  discount INTEGER NOT NULL,
  total INTEGER NOT NULL,
  tax INTEGER NOT NULL,
  cost_total INTEGER NOT NULL,
  delivery_fee INTEGER NOT NULL,
  PRIMARY KEY (day, channel)
) WITHOUT ROWID;

CREATE TABLE payments_daily (
  day TEXT NOT NULL,
  method TEXT NOT NULL,
  amount INTEGER NOT NULL,
  PRIMARY KEY (day, method)
) WITHOUT ROWID;

-- Per product, what stayed sold of the lines of the month's sales: quantity less returned quantity,
-- line totals less return amounts, cost of the quantity kept, and how many lines that is (a row whose
-- lines all moved to another month or channel stays behind with no line, and is no product sold).
CREATE TABLE product_sales_monthly (
  month TEXT NOT NULL,
  channel TEXT NOT NULL,
  product_id TEXT NOT NULL,
  qty INTEGER NOT NULL,
  revenue INTEGER NOT NULL,
  cost INTEGER NOT NULL,
  lines INTEGER NOT NULL,
  PRIMARY KEY (month, channel, product_id)
) WITHOUT ROWID;

INSERT INTO sales_daily
  SELECT substr(created_at, 1, 10), channel, count(*), sum(subtotal), sum(discount), sum(total), sum(tax),
         sum(cost_total), sum(delivery_fee)
  FROM sales GROUP BY 1, 2;
INSERT INTO payments_daily
  SELECT substr(s.created_at, 1, 10), p.method, sum(p.amount)
  FROM sale_payments p JOIN sales s ON s.id = p.sale_id GROUP BY 1, 2;
INSERT INTO product_sales_monthly
  SELECT substr(s.created_at, 1, 7), s.channel, l.product_id, sum(l.qty - l.returned_qty),
         sum(l.total - (SELECT coalesce(sum(r.amount), 0) FROM return_lines r WHERE r.sale_line_id = l.id)),
         sum((l.qty - l.returned_qty) * l.unit_cost), count(*)
  FROM sale_lines l JOIN sales s ON s.id = l.sale_id GROUP BY 1, 2, 3;

CREATE TRIGGER sales_daily_insert AFTER INSERT ON sales BEGIN
  INSERT INTO sales_daily VALUES (substr(NEW.created_at, 1, 10), NEW.channel, 1, NEW.subtotal, NEW.discount,
                                  NEW.total, NEW.tax, NEW.cost_total, NEW.delivery_fee)
  ON CONFLICT (day, channel) DO UPDATE SET
    sales_count = sales_count + excluded.sales_count, subtotal = subtotal + excluded.subtotal,
    discount = discount + excluded.discount, total = total + excluded.total, tax = tax + excluded.tax,
    cost_total = cost_total + excluded.cost_total, delivery_fee = delivery_fee + excluded.delivery_fee;
END;

CREATE TRIGGER sales_daily_update AFTER UPDATE OF created_at, channel, subtotal, discount, total, tax, cost_total,
                                                  delivery_fee ON sales BEGIN
  INSERT INTO sales_daily VALUES (substr(OLD.created_at, 1, 10), OLD.channel, -1, -OLD.subtotal, -OLD.discount,
                                  -OLD.total, -OLD.tax, -OLD.cost_total, -OLD.delivery_fee)
  ON CONFLICT (day, channel) DO UPDATE SET
    sales_count = sales_count + excluded.sales_count, subtotal = subtotal + excluded.subtotal,
    discount = discount + excluded.discount, total = total + excluded.total, tax = tax + excluded.tax,
    cost_total = cost_total + excluded.cost_total, delivery_fee = delivery_fee + excluded.delivery_fee;
  INSERT INTO sales_daily VALUES (substr(NEW.created_at, 1, 10), NEW.channel, 1, NEW.subtotal, NEW.discount,
                                  NEW.total, NEW.tax, NEW.cost_total, NEW.delivery_fee)
  ON CONFLICT (day, channel) DO UPDATE SET
    sales_count = sales_count + excluded.sales_count, subtotal = subtotal + excluded.subtotal,
    discount = discount + excluded.discount, total = total + excluded.total, tax = tax + excluded.tax,
    cost_total = cost_total + excluded.cost_total, delivery_fee = delivery_fee + excluded.delivery_fee;
END;

-- A sale moved to another day, month or channel takes its payments and lines along.
CREATE TRIGGER sales_moved AFTER UPDATE OF created_at, channel ON sales BEGIN
  INSERT INTO payments_daily SELECT substr(OLD.created_at, 1, 10), method, -amount FROM sale_payments
    WHERE sale_id = NEW.id
  ON CONFLICT (day, method) DO UPDATE SET amount = amount + excluded.amount;
  INSERT INTO payments_daily SELECT substr(NEW.created_at, 1, 10), method, amount FROM sale_payments
    WHERE sale_id = NEW.id
  ON CONFLICT (day, method) DO UPDATE SET amount = amount + excluded.amount;
  INSERT INTO product_sales_monthly
    SELECT substr(OLD.created_at, 1, 7), OLD.channel, l.product_id, -(l.qty - l.returned_qty),
           -(l.total - (SELECT coalesce(sum(r.amount), 0) FROM return_lines r WHERE r.sale_line_id = l.id)),
           -((l.qty - l.returned_qty) * l.unit_cost), -1
    FROM sale_lines l WHERE l.sale_id = NEW.id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET
    qty = qty + excluded.qty, revenue = revenue + excluded.revenue, cost = cost + excluded.cost,
    lines = lines + excluded.lines;
  INSERT INTO product_sales_monthly
    SELECT substr(NEW.created_at, 1, 7), NEW.channel, l.product_id, l.qty - l.returned_qty,
           l.total - (SELECT coalesce(sum(r.amount), 0) FROM return_lines r WHERE r.sale_line_id = l.id),
           (l.qty - l.returned_qty) * l.unit_cost, 1
    FROM sale_lines l WHERE l.sale_id = NEW.id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET
    qty = qty + excluded.qty, revenue = revenue + excluded.revenue, cost = cost + excluded.cost,
    lines = lines + excluded.lines;
END;

-- Before the row goes, while its payments and lines can still be found through it; their own
-- triggers find no sale afterwards and leave the sums alone.
CREATE TRIGGER sales_delete BEFORE DELETE ON sales BEGIN
  INSERT INTO sales_daily VALUES (substr(OLD.created_at, 1, 10), OLD.channel, -1, -OLD.subtotal, -OLD.discount,
                                  -OLD.total, -OLD.tax, -OLD.cost_total, -OLD.delivery_fee)
  ON CONFLICT (day, channel) DO UPDATE SET
    sales_count = sales_count + excluded.sales_count, subtotal = subtotal + excluded.subtotal,
    discount = discount + excluded.discount, total = total + excluded.total, tax = tax + excluded.tax,
    cost_total = cost_total + excluded.cost_total, delivery_fee = delivery_fee + excluded.delivery_fee;
  INSERT INTO payments_daily SELECT substr(OLD.created_at, 1, 10), method, -amount FROM sale_payments
    WHERE sale_id = OLD.id
  ON CONFLICT (day, method) DO UPDATE SET amount = amount + excluded.amount;
  INSERT INTO product_sales_monthly
    SELECT substr(OLD.created_at, 1, 7), OLD.channel, l.product_id, -(l.qty - l.returned_qty),
           -(l.total - (SELECT coalesce(sum(r.amount), 0) FROM return_lines r WHERE r.sale_line_id = l.id)),
           -((l.qty - l.returned_qty) * l.unit_cost), -1
    FROM sale_lines l WHERE l.sale_id = OLD.id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET
    qty = qty + excluded.qty, revenue = revenue + excluded.revenue, cost = cost + excluded.cost,
    lines = lines + excluded.lines;
END;

CREATE TRIGGER payments_daily_insert AFTER INSERT ON sale_payments BEGIN
  INSERT INTO payments_daily SELECT substr(created_at, 1, 10), NEW.method, NEW.amount FROM sales WHERE id = NEW.sale_id
  ON CONFLICT (day, method) DO UPDATE SET amount = amount + excluded.amount;
END;

CREATE TRIGGER payments_daily_update AFTER UPDATE OF sale_id, method, amount ON sale_payments BEGIN
  INSERT INTO payments_daily SELECT substr(created_at, 1, 10), OLD.method, -OLD.amount FROM sales WHERE id = OLD.sale_id
  ON CONFLICT (day, method) DO UPDATE SET amount = amount + excluded.amount;
  INSERT INTO payments_daily SELECT substr(created_at, 1, 10), NEW.method, NEW.amount FROM sales WHERE id = NEW.sale_id
  ON CONFLICT (day, method) DO UPDATE SET amount = amount + excluded.amount;
END;

CREATE TRIGGER payments_daily_delete AFTER DELETE ON sale_payments BEGIN
  INSERT INTO payments_daily SELECT substr(created_at, 1, 10), OLD.method, -OLD.amount FROM sales WHERE id = OLD.sale_id
  ON CONFLICT (day, method) DO UPDATE SET amount = amount + excluded.amount;
END;

-- A new line has no return lines yet: they refer to it.
CREATE TRIGGER product_sales_insert AFTER INSERT ON sale_lines BEGIN
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, NEW.product_id, NEW.qty - NEW.returned_qty, NEW.total,
           (NEW.qty - NEW.returned_qty) * NEW.unit_cost, 1
    FROM sales s WHERE s.id = NEW.sale_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET
    qty = qty + excluded.qty, revenue = revenue + excluded.revenue, cost = cost + excluded.cost,
    lines = lines + excluded.lines;
END;

CREATE TRIGGER product_sales_update AFTER UPDATE OF sale_id, product_id, qty, returned_qty, unit_cost, total
                                      ON sale_lines BEGIN
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, OLD.product_id, -(OLD.qty - OLD.returned_qty),
           -(OLD.total - (SELECT coalesce(sum(r.amount), 0) FROM return_lines r WHERE r.sale_line_id = OLD.id)),
           -((OLD.qty - OLD.returned_qty) * OLD.unit_cost), -1
    FROM sales s WHERE s.id = OLD.sale_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET
    qty = qty + excluded.qty, revenue = revenue + excluded.revenue, cost = cost + excluded.cost,
    lines = lines + excluded.lines;
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, NEW.product_id, NEW.qty - NEW.returned_qty,
           NEW.total - (SELECT coalesce(sum(r.amount), 0) FROM return_lines r WHERE r.sale_line_id = NEW.id),
           (NEW.qty - NEW.returned_qty) * NEW.unit_cost, 1
    FROM sales s WHERE s.id = NEW.sale_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET
    qty = qty + excluded.qty, revenue = revenue + excluded.revenue, cost = cost + excluded.cost,
    lines = lines + excluded.lines;
END;

CREATE TRIGGER product_sales_delete AFTER DELETE ON sale_lines BEGIN
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, OLD.product_id, -(OLD.qty - OLD.returned_qty),
           -(OLD.total - (SELECT coalesce(sum(r.amount), 0) FROM return_lines r WHERE r.sale_line_id = OLD.id)),
           -((OLD.qty - OLD.returned_qty) * OLD.unit_cost), -1
    FROM sales s WHERE s.id = OLD.sale_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET
    qty = qty + excluded.qty, revenue = revenue + excluded.revenue, cost = cost + excluded.cost,
    lines = lines + excluded.lines;
END;

-- A return line lowers the revenue of the line it returns, in the month of that line's sale.
CREATE TRIGGER return_lines_insert AFTER INSERT ON return_lines BEGIN
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, l.product_id, 0, -NEW.amount, 0, 0
    FROM sale_lines l JOIN sales s ON s.id = l.sale_id WHERE l.id = NEW.sale_line_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET revenue = revenue + excluded.revenue;
END;

CREATE TRIGGER return_lines_update AFTER UPDATE OF sale_line_id, amount ON return_lines BEGIN
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, l.product_id, 0, OLD.amount, 0, 0
    FROM sale_lines l JOIN sales s ON s.id = l.sale_id WHERE l.id = OLD.sale_line_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET revenue = revenue + excluded.revenue;
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, l.product_id, 0, -NEW.amount, 0, 0
    FROM sale_lines l JOIN sales s ON s.id = l.sale_id WHERE l.id = NEW.sale_line_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET revenue = revenue + excluded.revenue;
END;

CREATE TRIGGER return_lines_delete AFTER DELETE ON return_lines BEGIN
  INSERT INTO product_sales_monthly
    SELECT substr(s.created_at, 1, 7), s.channel, l.product_id, 0, OLD.amount, 0, 0
    FROM sale_lines l JOIN sales s ON s.id = l.sale_id WHERE l.id = OLD.sale_line_id
  ON CONFLICT (month, channel, product_id) DO UPDATE SET revenue = revenue + excluded.revenue;
END;
)SQL";

// The cash book reads each session's events by their session.
// The cash part of each sale, kept by session: the cash book reads a session's cash sales as one
// range instead of one payment lookup per sale (sale ids are random, so those lookups touch a
// different page each). Sales without a session have no row.
constexpr std::string_view kVersion6 = R"SQL(
CREATE INDEX customer_ledger_session ON customer_ledger(session_id);
CREATE INDEX returns_session ON returns(session_id);

CREATE TABLE session_sale_cash (
  session_id TEXT NOT NULL,
  sale_id TEXT NOT NULL,
  amount INTEGER NOT NULL,
  payments INTEGER NOT NULL,
  PRIMARY KEY (session_id, sale_id)
) WITHOUT ROWID;

INSERT INTO session_sale_cash
  SELECT s.session_id, p.sale_id, sum(p.amount), count(*)
  FROM sale_payments p JOIN sales s ON s.id = p.sale_id
  WHERE p.method = 'cash' AND s.session_id IS NOT NULL
  GROUP BY p.sale_id;

CREATE TRIGGER session_sale_cash_insert AFTER INSERT ON sale_payments WHEN NEW.method = 'cash' BEGIN
  INSERT INTO session_sale_cash
    SELECT session_id, NEW.sale_id, NEW.amount, 1 FROM sales WHERE id = NEW.sale_id AND session_id IS NOT NULL
  ON CONFLICT (session_id, sale_id) DO UPDATE SET amount = amount + excluded.amount, payments = payments + 1;
END;

CREATE TRIGGER session_sale_cash_delete AFTER DELETE ON sale_payments WHEN OLD.method = 'cash' BEGIN
  UPDATE session_sale_cash SET amount = amount - OLD.amount, payments = payments - 1
    WHERE session_id = (SELECT session_id FROM sales WHERE id = OLD.sale_id) AND sale_id = OLD.sale_id;
  DELETE FROM session_sale_cash
    WHERE session_id = (SELECT session_id FROM sales WHERE id = OLD.sale_id) AND sale_id = OLD.sale_id
      AND payments = 0;
END;

CREATE TRIGGER session_sale_cash_update AFTER UPDATE OF sale_id, method, amount ON sale_payments BEGIN
  UPDATE session_sale_cash SET amount = amount - OLD.amount, payments = payments - 1
    WHERE OLD.method = 'cash' AND session_id = (SELECT session_id FROM sales WHERE id = OLD.sale_id)
      AND sale_id = OLD.sale_id;
  DELETE FROM session_sale_cash
    WHERE session_id = (SELECT session_id FROM sales WHERE id = OLD.sale_id) AND sale_id = OLD.sale_id
      AND payments = 0;
  INSERT INTO session_sale_cash
    SELECT session_id, NEW.sale_id, NEW.amount, 1 FROM sales
    WHERE NEW.method = 'cash' AND id = NEW.sale_id AND session_id IS NOT NULL
  ON CONFLICT (session_id, sale_id) DO UPDATE SET amount = amount + excluded.amount, payments = payments + 1;
END;

CREATE TRIGGER session_sale_cash_moved AFTER UPDATE OF session_id ON sales
  WHEN NEW.session_id IS NOT OLD.session_id BEGIN
  DELETE FROM session_sale_cash WHERE session_id = OLD.session_id AND sale_id = OLD.id;
  INSERT INTO session_sale_cash
    SELECT NEW.session_id, NEW.id, sum(amount), count(*) FROM sale_payments
    WHERE sale_id = NEW.id AND method = 'cash' AND NEW.session_id IS NOT NULL
    HAVING count(*) > 0;
END;

-- Before the row goes: the payments' own trigger finds no sale afterwards.
CREATE TRIGGER session_sale_cash_sale_delete BEFORE DELETE ON sales BEGIN
  DELETE FROM session_sale_cash WHERE session_id = OLD.session_id AND sale_id = OLD.id;
END;
)SQL";

// The order matters. Script 4 must precede 5 and 6: it supplies sales.channel and
// sales.delivery_fee, which script 5 sums, and it drops the old sale_payments, which would take
// along any triggers already placed on it. For the same reason a later script that rebuilds sales,
// sale_lines, sale_payments or return_lines has to create their triggers and indexes again, or the
// sums stop following the rows. New scripts go at the end with a higher number, because
// runMigrations compares numbers but runs the entries in the order they stand here.
constexpr Migration kMigrations[] = {
    {1, kVersion1},
    {2, kVersion2},
    {3, kVersion3},
    {4, kVersion4},
    {5, kVersion5},
    {6, kVersion6},
};

}  // namespace

// Gives a read-only view of the table above, with its length taken from the array, so a new entry
// needs no count changed elsewhere. The array has static storage, so the span stays valid for the
// whole run of the program and can be kept without copying. runMigrations walks this same view, so
// a caller that reads the list sees the entries that are applied. Since the numbers ascend, the
// last element carries the newest schema version, 6 with the present list.
std::span<const Migration> migrations() { return kMigrations; }

// Must run before code that uses the tables: appendJournal needs the journal of script 1, and
// saleDigestRecord reads the channel and delivery fee that script 4 adds. It can be called at each
// opening, since a database already at version 6 passes the whole loop without running a script.
// The version table is created apart from the numbered scripts, because it has to exist before the
// first question about what has been applied. A failure leaves as an exception, and the scripts
// after the failing one are not tried.
void runMigrations(Database& db) {
  // Not a change of the shop's data: an image already at the latest version must stay clean.
  const int rc = sqlite3_exec(db.raw(), "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL);",
                              nullptr, nullptr, nullptr);
  // The statement above goes straight to the SQLite handle, so its result code has to be checked
  // by hand. The message is fetched at once because SQLite keeps it per connection and a later
  // call on the same handle may replace it. The exec call was given no place for an error string,
  // so there is none to free. Without this check a failure would show up only in the next query,
  // as a missing table.
  if (rc != SQLITE_OK) throw SqliteError(rc, sqlite3_errmsg(db.raw()));
  // MAX rather than the latest row or a count, because the table holds one row for each script
  // applied: a database built from nothing ends with the rows 1 to 6, and the highest tells how
  // far it got. On an empty table MAX still returns one row, holding NULL, so a new database is
  // not a failed query here.
  const Value max = db.value("SELECT MAX(version) FROM schema_version");
  // NULL is not an integer, so a new database counts as version 0 and, with numbering from 1, gets
  // every script. A database that holds tables but no version row is also taken as 0; script 1
  // then fails at the first CREATE TABLE whose name is taken, as its statements have no IF NOT
  // EXISTS.
  const std::int64_t current = max.is_number_integer() ? max.get<std::int64_t>() : 0;
  // The value in current is read before the loop and not raised inside it, so the order of the
  // runs comes from the array alone. Were 6 listed before 5 and the run broken off between them,
  // the next start would read 6 as the maximum and skip 5 for good. With ascending numbers the
  // highest recorded one means that the scripts below it have run as well.
  for (const auto& migration : migrations()) {
    // A database at version 4 skips 1 to 4 and runs 5 and 6. One whose number is above the last
    // entry skips them all and is left as it stands. Because the test looks at the number and not
    // at the text, editing a script has no effect on databases that already passed it; they would
    // keep the old schema while new ones get the edited form. A schema change therefore belongs in
    // a new script with the next number.
    if (migration.version <= current) continue;
    db.tx([&] {
      // Trigger bodies contain semicolons, so a script must not be cut at each one. Scripts 5 and
      // 6 also fill their sum tables from stored rows, because triggers see only later writes. A
      // line of quantity 3, total 300 and unit cost 40 with 1 returned for 100 enters
      // product_sales_monthly as quantity 2, revenue 200, cost 80. In session_sale_cash, cash
      // payments of 200 and 50 give amount 250 and payments 2; the row goes when payments reaches
      // 0, not when the amount does, since amounts may cancel out.
      db.exec(migration.script);
      // Written in the same transaction as the script, so the number and the schema cannot part.
      // Recorded apart, a stop between the two would leave the changes without their number, and
      // the next start would repeat the script and fail on a table or column that exists. A row is
      // added, not updated, which is why the reading side takes the maximum. The table has no
      // unique key, so it is the skip at the top of the loop that keeps a version from being
      // entered twice.
      db.run("INSERT INTO schema_version (version) VALUES (?)", Value::array({migration.version}));
    });
  }
}

}  // namespace qasirola::store
