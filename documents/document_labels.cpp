/*
 * Holds the printed words of a document as two constant tables, one per language, and hands one of
 * them out by reference. The tables live for the whole run and their texts are string literals, so
 * a caller may keep the reference or a single label without copying.
 */
#include "documents/document_labels.h"

namespace qasirola::documents {

namespace {

// Designated initializers have to follow the order of the fields in DocumentLabels. A label left
// out still compiles and is an empty text, so a new field needs its words in both tables.
constexpr DocumentLabels FRENCH = {
    .quote = "DEVIS",
    .invoice = "FACTURE",
    .number = "N°",
    .date = "Date",
    .due = "Échéance",
    .valid = "Valable jusqu'au",
    .client = "Client",
    .designation = "Désignation",
    .qty = "Qté",
    .unitPrice = "P.U.",
    .discount = "Remise",
    .vat = "TVA",
    .amount = "Montant",
    .totalHt = "Total HT",
    .totalVat = "Total TVA",
    .totalTtc = "Total TTC",
    .discountTotal = "Remise totale",
    .base = "Base HT",
    .rate = "Taux",
    .wordsQuote = "Arrêté le présent devis à la somme de",
    .wordsInvoice = "Arrêtée la présente facture à la somme de",
    .notes = "Notes",
    .terms = "Conditions",
    .stamp = "Cachet et signature",
    .paid = "PAYÉE",
    .cancelled = "ANNULÉE",
    .tel = "Tél",
    .phone = "Tél",
    .ice = "ICE",
    .bank = "Banque",
    .rib = "RIB",
};

constexpr DocumentLabels ARABIC = {
    .quote = "عرض أثمنة",
    .invoice = "فاتورة",
    .number = "رقم",
    .date = "التاريخ",
    .due = "تاريخ الاستحقاق",
    .valid = "صالح إلى غاية",
    .client = "الزبون",
    .designation = "البيان",
    .qty = "الكمية",
    .unitPrice = "الثمن",
    .discount = "الخصم",
    .vat = "الضريبة",
    .amount = "المبلغ",
    .totalHt = "المجموع دون ضريبة",
    .totalVat = "مجموع الضريبة",
    .totalTtc = "المجموع مع الضريبة",
    .discountTotal = "مجموع الخصم",
    .base = "الأساس",
    .rate = "النسبة",
    .wordsQuote = "حُدد هذا العرض في مبلغ",
    .wordsInvoice = "حُددت هذه الفاتورة في مبلغ",
    .notes = "ملاحظات",
    .terms = "الشروط",
    .stamp = "الختم والتوقيع",
    .paid = "مؤداة",
    .cancelled = "ملغاة",
    .tel = "الهاتف",
    .phone = "الهاتف",
    .ice = "ICE",
    .bank = "البنك",
    .rib = "RIB",
};

}  // namespace

// The comparison is exact: "ar" selects Arabic, while "AR" or an empty lang gives French.
const DocumentLabels& documentLabels(std::string_view lang) { return lang == "ar" ? ARABIC : FRENCH; }

}  // namespace qasirola::documents
