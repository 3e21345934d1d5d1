#!/usr/bin/env python3
"""Writes the seed inputs of every fuzz target into fuzz/corpus/<target>/ (seed-*.bin / seed-*.txt).

Deterministic: run it again and the same files come out. The vault seeds are sealed with the device
key and recovery password of fuzz_keys.h, the backups with a tiny iteration count so the target
reaches what lies behind the derivation. Needs Python's `cryptography` package.
"""
import base64
import hashlib
import json
import os
import random
import sqlite3
import struct
import sys

from cryptography.hazmat.primitives.ciphers.aead import AESGCM

HERE = os.path.dirname(os.path.abspath(__file__))
CORPUS = os.path.join(HERE, "corpus")
DEVICE_KEY = bytes(0x40 + i for i in range(32))
PASSWORD = "fuzz-recovery-1"
rng = random.Random(7)


def rand(n):
    return bytes(rng.getrandbits(8) for _ in range(n))


def b64(data):
    return base64.b64encode(data).decode()


def write(target, name, data):
    folder = os.path.join(CORPUS, target)
    os.makedirs(folder, exist_ok=True)
    if isinstance(data, str):
        data = data.encode()
    with open(os.path.join(folder, "seed-" + name), "wb") as f:
        f.write(data)


def small_image():
    """A small database image (512-byte pages), which the program migrates when it opens it."""
    db = sqlite3.connect(":memory:")
    db.execute("PRAGMA page_size = 512")
    db.execute("VACUUM")
    db.execute("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)")
    db.execute("INSERT INTO notes (text) VALUES ('مرحبا')")
    db.commit()
    return db.serialize()


def wrap(key, secret):
    iv = rand(12)
    return {"iv": b64(iv), "ct": b64(AESGCM(key).encrypt(iv, secret, None))}


def container(header, body):
    text = json.dumps(header, ensure_ascii=False, separators=(",", ":")).encode()
    return b"QLPOS1" + struct.pack(">I", len(text)) + text + body


def sealed(image, iterations=2, device=True, recovery=True, password=PASSWORD, extra=None):
    data_key = rand(32)
    header = {"v": 1, "createdAt": "2026-01-01T08:00:00.000Z"}
    if device:
        header["deviceWrap"] = wrap(DEVICE_KEY, data_key)
    if recovery:
        salt = rand(16)
        key = hashlib.pbkdf2_hmac("sha256", password.encode(), salt, iterations if isinstance(iterations, int) and iterations > 0 else 2)
        header["recovery"] = dict(wrap(key, data_key), salt=b64(salt), iterations=iterations)
    header.update(extra or {})
    iv = rand(12)
    header["savedAt"] = "2026-01-01T09:00:00.000Z"
    header["dataIv"] = b64(iv)
    return container(header, AESGCM(data_key).encrypt(iv, image, None))


def vault_seeds():
    image = small_image()
    good = sealed(image)
    for target in ("vault_reader", "backup_restore"):
        write(target, "good.bin", good)
        write(target, "empty-image.bin", sealed(b""))
        write(target, "not-a-database.bin", sealed(b"SQLite format 3\x00" + b"\x00" * 100))
        write(target, "truncated.bin", good[: len(good) // 2])
        write(target, "flipped-body.bin", good[:-1] + bytes([good[-1] ^ 1]))
        write(target, "wrong-magic.bin", b"QLPOS2" + good[6:])
        write(target, "header-length-too-long.bin", good[:6] + b"\xff\xff\xff\xff" + good[10:])
        write(target, "version-2.bin", container({"v": 2}, b""))
        write(target, "header-array.bin", container([1, 2], b""))
        write(target, "short.bin", b"QLPOS1\x00\x00")
    write("vault_reader", "no-device-wrap.bin", sealed(image, device=False))
    write("vault_reader", "device-wrap-bad-iv.bin", sealed(image, extra={"deviceWrap": {"iv": "AA==", "ct": "AA=="}}))
    write("vault_reader", "data-iv-missing.bin", sealed(image, extra={"dataIv": None}))
    write("backup_restore", "no-recovery.bin", sealed(image, recovery=False))
    write("backup_restore", "wrong-password.bin", sealed(image, password="another-password"))
    write("backup_restore", "iterations-float.bin", sealed(image, iterations=2.0))
    write("backup_restore", "iterations-zero.bin", sealed(image, extra={"recovery": {"iterations": 0}}))
    write("backup_restore", "iterations-text.bin", sealed(image, iterations="2"))
    write("backup_restore", "iterations-fraction.bin", sealed(image, iterations=2.5))
    write("backup_restore", "iterations-negative.bin", sealed(image, iterations=-3))


def journal_seeds():
    row = "J\t{seq}\t2026-01-01T10:00:0{n}.000Z\t{type}\t{ref}\tu1\t{digest}\t{prev}\t{hash}"
    honest = "\n".join(row.format(seq="", n=n, type="cash_move", ref="m%d" % n, digest="d%d" % n, prev="*", hash="*")
                       for n in range(4))
    write("journal_verify", "honest.txt", honest)
    write("journal_verify", "empty.txt", "")
    write("journal_verify", "sale.txt", "S\ts1\t1\t2026-01-01T10:00:00.000Z\tu1\t1000\t1200\n" +
          row.format(seq="", n=1, type="sale", ref="s1", digest="*", prev="*", hash="*"))
    write("journal_verify", "sale-missing.txt", row.format(seq="", n=1, type="sale", ref="s9", digest="x", prev="*", hash="*"))
    write("journal_verify", "broken-chain.txt", honest + "\n" + row.format(seq="", n=5, type="x", ref="r", digest="d", prev="0" * 64, hash="*"))
    write("journal_verify", "wrong-hash.txt", row.format(seq="", n=1, type="x", ref="r", digest="d", prev="*", hash="f" * 64))
    write("journal_verify", "seq-below-first.txt", honest + "\n" + row.format(seq="i:-5", n=6, type="x", ref="r", digest="d", prev="*", hash="*"))
    write("journal_verify", "nulls-ints-blobs.txt", "\n".join([
        row.format(seq="", n=1, type="x", ref="~", digest="d", prev="*", hash="*"),
        row.format(seq="", n=2, type="i:12", ref="i:7", digest="d", prev="*", hash="*"),
        row.format(seq="", n=3, type="x", ref="b:blob", digest="d", prev="*", hash="*"),
        row.format(seq="", n=4, type="~", ref="r", digest="~", prev="~", hash="~"),
    ]))
    write("journal_verify", "many.txt", "\n".join(
        row.format(seq="", n=n % 10, type="t", ref="r%d" % n, digest="d", prev="*", hash="*") for n in range(60)))


def text_seeds():
    amounts = ["1 234,56", "12.50", "-0,05", "99,90 DH", "1e5", "abc", "", "١٢٣٫٤٥", "0.001", "9999999999,99",
               "10000000000,00", "12,3,4", " 5 ", "\"12.5\"", "12.0", "-", ".", ",5", "1\u00a0234,5", "123456789012345678901",
               "12.345", "-9223372036854775808", "18446744073709551615", "5,5", "100", "0"]
    for i, text in enumerate(amounts):
        write("amount_parser", "%02d.txt" % i, text)
    codes = ["6111234567890", " 6111234567890 ", "٦١١١٢٣٤٥٦٧٨٩٠", "&é\"'(-è_çà", "\u200f6111234\u200e", "", "   ",
             "ABC-123", "à&é", "۱۲۳", "\u200f", "6111234567890\r\n", "\ufeff123", "é" * 40]
    for i, code in enumerate(codes):
        write("code_candidates", "%02d.txt" % i, code)


def bridge_seeds():
    requests = [
        ("listProducts", {}), ("listProducts", {"search": "زيت", "limit": 5}), ("getProduct", {"id": "x"}),
        ("saveProduct", {"name": "Huile", "price": 1200, "barcode": "6111234567890", "stock": 5}),
        ("priceCart", {"lines": [{"productId": "p", "qty": 2, "unitPrice": 500}]}),
        ("postSale", {"lines": [{"productId": "p", "qty": 1, "unitPrice": 500}], "payments": [{"method": "cash", "amount": 500}]}),
        ("codeCandidates", {"code": "&é\"'("}), ("findByCode", {"code": "6111234567890"}),
        ("getSetting", {"key": "store_name"}), ("saveSettings", {"values": {"store_name": "محل"}}),
        ("listUsers", {}), ("verifyJournal", {}), ("saveCustomer", {"name": "سعاد", "phone": "0612345678"}),
        ("recordExpense", {"amount": 1000, "category": "كراء"}), ("openSession", {"openingCash": 10000}),
        ("createDocument", {"type": "quote", "lines": [{"name": "x", "qty": 1000, "price": 100}]}),
        ("importProducts", {"lines": [{"name": "a", "price": "12,5"}]}), ("salesSummary", {"from": "2026-01-01", "to": "2026-12-31"}),
        ("appState", {}), ("noSuchCommand", {}),
    ]
    for i, (cmd, args) in enumerate(requests):
        body = json.dumps({"cmd": cmd, "args": args}, ensure_ascii=False)
        write("bridge_request", "%02d-in.txt" % i, "\x00" + body)
        if i % 3 == 0:
            write("bridge_request", "%02d-out.txt" % i, "\x01" + body)
    write("bridge_request", "not-json.txt", "\x00{\"cmd\":")
    write("bridge_request", "deep.txt", "\x00" + "[" * 40 + "]" * 40)
    write("bridge_request", "cmd-number.txt", "\x00{\"cmd\":5}")
    write("bridge_request", "args-array.txt", "\x01{\"cmd\":\"listProducts\",\"args\":[1,2]}")


def platform_seeds():
    order = {"order_id": 11, "action": "import", "cycle": 1,
             "items": [{"product_id": 1, "quantity": 1, "line_total": "10.00"}], "total_price": "10.00",
             "delivery_price": "0.00", "customer_name": "سعاد", "customer_phone": "0612345678", "city": "الرباط",
             "address": "زنقة 5", "delivered_at": "2026-03-02T09:00:00Z"}
    full = [
        {"results": [{"id": "m1", "status": "applied"}]},
        {"products": [{"id": 2, "name": "ب", "price": 1, "stock_quantity": 1}], "has_more": False},
        {"changes": [], "last_seq": 12, "has_more": False},
        {"orders": [order, {"order_id": 11, "action": "reverse", "cycle": 1}]},
        {"ok": True},
        {"features": {"wa_bot": True}},
        {"commands": [{"id": "c1", "kind": "supplier", "payload": {"name": "Atlas"}},
                      {"id": "c2", "kind": "cash_in", "payload": {"amount": 50000, "reason": "بنك"}},
                      {"id": "c3", "kind": "product", "payload": {"name": "Huile", "price": 12000, "qty": 10}},
                      {"id": "c4", "kind": "document", "payload": {"type": "quote", "lines": [{"name": "x", "qty": 3, "price": 9000}]}},
                      {"id": "c5", "kind": "teleport"}]},
        {"ok": True}, {"ok": True}, {"ok": True}, {"ok": True},
    ]
    write("platform_answers", "full-pass.json", json.dumps(full, ensure_ascii=False))
    write("platform_answers", "empty-pass.json", json.dumps([{"results": []}, {"products": [], "has_more": False},
                                                             {"changes": [], "last_seq": 0, "has_more": False},
                                                             {"orders": []}, {"features": {}}]))
    write("platform_answers", "feed.json", json.dumps([{"results": []}, {"products": [], "has_more": False},
        {"changes": [{"seq": 1, "product_id": 1, "stock_quantity": 3}, {"seq": 2, "product_id": 9, "variant_id": 4, "stock_quantity": -1}],
         "last_seq": 2, "has_more": False}]))
    write("platform_answers", "refused-401.json", json.dumps([{"$status": 401, "message": "token"}]))
    write("platform_answers", "refused-500.json", json.dumps([{"results": []}, {"$status": 500}]))
    write("platform_answers", "offline.json", json.dumps(["$offline"]))
    write("platform_answers", "wrong-shapes.json", json.dumps([[], {"products": {"a": 1}, "has_more": "yes"}, 5, None]))
    write("platform_answers", "pair.json", json.dumps({"pair": {"token": "tok-1", "device_id": 17, "store": {"id": 42, "name": "متجر النور"}}}, ensure_ascii=False))
    write("platform_answers", "pair-texts.json", json.dumps({"pair": {"token": "tok-1", "device_id": "d-17", "store": {"id": "s-42"}}}))
    write("platform_answers", "pair-no-token.json", json.dumps({"pair": {"device_id": 17}}))
    write("platform_answers", "pair-refused.json", json.dumps({"pair": {"$status": 422, "message": "رمز منتهي"}}, ensure_ascii=False))


if __name__ == "__main__":
    vault_seeds()
    journal_seeds()
    text_seeds()
    bridge_seeds()
    platform_seeds()
    sys.exit(0)
