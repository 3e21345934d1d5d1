/** A code worth creating a product for: 6 to 14 digits, AZERTY digit-row characters allowed. */
export function looksLikeBarcode(text: string): boolean {
  return /^[0-9&éèçà"'(_-]{6,14}$/.test(text);
}
