// The delivery-order dialog's form: which city is chosen, how the delivery price follows it, and
// the request sent to the core. The core checks and prices everything; this only keeps the form.

import type { CartLine, CitiesRecord, DeliveryCity, DeliveryOrderRequest } from '../../bridge';
import { amountInputText, formatMoney, readAmount } from '../../format';
import { cartLines, type PosLine } from './cartModel';

export type CityMode = 'list' | 'typed';

export interface DeliveryForm {
  name: string;
  phone: string;
  address: string;
  note: string;
  cities: DeliveryCity[];
  defaultCityId: number | null;
  mode: CityMode;
  cityId: number | null;
  typedCity: string;
  filter: string;
  priceText: string;
  /** The user typed in the price field since the mode was last chosen: it no longer follows the city. */
  priceTyped: boolean;
}

export const BAD_DELIVERY_PRICE = 'ثمن التوصيل غير صالح.';

function startingCity(cities: readonly DeliveryCity[], defaultCityId: number | null): number | null {
  if (cities.some((c) => c.id === defaultCityId)) return defaultCityId;
  return cities[0]?.id ?? null;
}

function chosenCity(form: DeliveryForm): DeliveryCity | undefined {
  return form.cities.find((c) => c.id === form.cityId);
}

/** The price field as it follows the chosen city (list mode, nothing typed yet). */
function followCity(form: DeliveryForm): DeliveryForm {
  if (form.mode !== 'list' || form.priceTyped) return form;
  const city = chosenCity(form);
  return { ...form, priceText: city ? amountInputText(city.price) : '' };
}

export function openDeliveryForm(
  customer: { name: string; phone: string | null } | null,
  record: CitiesRecord | null,
): DeliveryForm {
  const cities = record?.cities ?? [];
  const defaultCityId = record?.defaultCityId ?? null;
  return followCity({
    name: customer?.name ?? '',
    phone: customer?.phone ?? '',
    address: '',
    note: '',
    cities,
    defaultCityId,
    mode: cities.length > 0 ? 'list' : 'typed',
    cityId: startingCity(cities, defaultCityId),
    typedCity: '',
    filter: '',
    priceText: '',
    priceTyped: false,
  });
}

/** A fresher list from the platform replaces the one the form opened with. */
export function receiveCities(form: DeliveryForm, record: CitiesRecord): DeliveryForm {
  const cities = record.cities;
  const typing = form.mode === 'typed' && form.typedCity.trim() !== '';
  let next: DeliveryForm = { ...form, cities, defaultCityId: record.defaultCityId };
  if (cities.length === 0) return { ...next, mode: 'typed', cityId: null };
  if (!typing) {
    if (!cities.some((c) => c.id === form.cityId)) next.cityId = startingCity(cities, record.defaultCityId);
    // The form was waiting for a list it did not have.
    if (form.cities.length === 0 && form.mode === 'typed') next = { ...next, mode: 'list', priceTyped: false };
  }
  return followCity(next);
}

export function chooseCity(form: DeliveryForm, cityId: number): DeliveryForm {
  return followCity({ ...form, cityId });
}

export function typePrice(form: DeliveryForm, text: string): DeliveryForm {
  return { ...form, priceText: text, priceTyped: true };
}

export function switchMode(form: DeliveryForm, mode: CityMode): DeliveryForm {
  return followCity({ ...form, mode, priceTyped: false, priceText: '' });
}

export function visibleCities(form: DeliveryForm): DeliveryCity[] {
  const filter = form.filter.trim().toLocaleLowerCase();
  if (!filter) return form.cities;
  return form.cities.filter((c) => c.name.toLocaleLowerCase().includes(filter));
}

export function cityLabel(city: DeliveryCity, defaultCityId: number | null): string {
  return `${city.name} — ${formatMoney(city.price)}${city.id === defaultCityId ? ' (افتراضية)' : ''}`;
}

/** The core's total of the cart (without discounts) plus the typed delivery price, 0 when empty. */
export function shownEstimate(cartTotal: number, form: DeliveryForm): number {
  return cartTotal + (readAmount(form.priceText) ?? 0);
}

/** The cart as a delivery order sends it: no discounts travel to the platform. */
export function deliveryLines(lines: readonly PosLine[]): CartLine[] {
  return cartLines(lines).map((l) => ({ ...l, lineDiscount: 0 }));
}

export function deliveryRequest(form: DeliveryForm, lines: readonly PosLine[]): DeliveryOrderRequest | { error: string } {
  const priceGiven = form.priceText.trim() !== '' && (form.mode === 'typed' || form.priceTyped);
  const price = priceGiven ? readAmount(form.priceText) : null;
  if (priceGiven && price === null) return { error: BAD_DELIVERY_PRICE };
  const request: DeliveryOrderRequest = {
    customerName: form.name,
    customerPhone: form.phone,
    address: form.address,
    note: form.note,
    deliveryEstimate: form.mode === 'list' ? (chosenCity(form)?.price ?? 0) : 0,
    lines: deliveryLines(lines),
  };
  if (form.mode === 'list') request.cityId = form.cityId;
  else request.cityName = form.typedCity;
  if (price !== null) request.deliveryPrice = price;
  return request;
}
