import { describe, expect, it } from 'vitest';
import type { CitiesRecord } from '../../bridge';
import type { PosLine } from './cartModel';
import {
  chooseCity,
  deliveryRequest,
  openDeliveryForm,
  receiveCities,
  shownEstimate,
  switchMode,
  typePrice,
  visibleCities,
  cityLabel,
} from './deliveryOrderModel';

const record: CitiesRecord = {
  cities: [
    { id: 1, name: 'Rabat', price: 2500 },
    { id: 2, name: 'Casablanca', price: 3000 },
    { id: 3, name: 'Fès', price: 3550 },
  ],
  defaultCityId: 2,
  fetchedAt: '2026-03-01T10:00:00.000Z',
};
const customer = { name: 'سعاد', phone: '0612345678' };
const lines = [{ key: 'p||', productId: 'p', colorId: null, sizeId: null, qty: 2, lineDiscount: 300 }] as unknown as PosLine[];

describe('delivery order form', () => {
  it('opens on the default city with its price, or in typed mode without cities', () => {
    const form = openDeliveryForm(customer, record);
    expect([form.mode, form.cityId, form.priceText, form.name, form.phone]).toEqual(['list', 2, '30', 'سعاد', '0612345678']);
    expect(openDeliveryForm(null, { ...record, defaultCityId: 99 }).cityId).toBe(1);
    const none = openDeliveryForm(null, null);
    expect([none.mode, none.name, none.priceText]).toEqual(['typed', '', '']);
  });

  it('the price follows the city until typed, and again after switching mode', () => {
    let form = chooseCity(openDeliveryForm(customer, record), 3);
    expect(form.priceText).toBe('35.50');
    form = chooseCity(typePrice(form, '12'), 1);
    expect(form.priceText).toBe('12');
    form = switchMode(form, 'typed');
    expect(form.priceText).toBe('');
    form = switchMode(typePrice(form, '9'), 'list');
    expect(form.priceText).toBe('25');
  });

  it('a fresh list keeps a listed choice, falls back to the default, and empties to typed mode', () => {
    const form = chooseCity(openDeliveryForm(customer, record), 3);
    expect(receiveCities(form, record).cityId).toBe(3);
    const shrunk = receiveCities(form, { ...record, cities: record.cities.slice(0, 2) });
    expect([shrunk.cityId, shrunk.priceText]).toEqual([2, '30']);
    expect(receiveCities(form, { ...record, cities: [] }).mode).toBe('typed');
    // Waiting without a list, the form moves to the list once it comes, unless a city is typed.
    const waiting = openDeliveryForm(customer, null);
    expect(receiveCities(waiting, record).mode).toBe('list');
    expect(receiveCities({ ...waiting, typedCity: 'Agadir' }, record).mode).toBe('typed');
  });

  it('filters cities ignoring case and marks the default', () => {
    const form = { ...openDeliveryForm(customer, record), filter: ' casa' };
    expect(visibleCities(form).map((c) => c.id)).toEqual([2]);
    expect(cityLabel(record.cities[1]!, 2)).toBe('Casablanca — 30,00 DH (افتراضية)');
    expect(cityLabel(record.cities[0]!, 2)).toBe('Rabat — 25,00 DH');
  });

  it('builds the request the core expects', () => {
    const listed = openDeliveryForm(customer, record);
    const base = { customerName: 'سعاد', customerPhone: '0612345678', address: '', note: '' };
    const sentLines = [{ productId: 'p', colorId: null, sizeId: null, qty: 2, lineDiscount: 0 }];
    // The city's own price is not sent; a typed one is, 0 included.
    expect(deliveryRequest(listed, lines)).toEqual({ ...base, cityId: 2, deliveryEstimate: 3000, lines: sentLines });
    expect(deliveryRequest(typePrice(listed, '0'), lines)).toMatchObject({ cityId: 2, deliveryPrice: 0 });
    expect(deliveryRequest(typePrice(listed, ''), lines)).not.toHaveProperty('deliveryPrice');

    const typed = { ...switchMode(listed, 'typed'), typedCity: 'Agadir' };
    expect(deliveryRequest(typed, lines)).toEqual({ ...base, cityName: 'Agadir', deliveryEstimate: 0, lines: sentLines });
    expect(deliveryRequest(typePrice(typed, '15,5'), lines)).toMatchObject({ deliveryPrice: 1550 });
    expect(deliveryRequest(typePrice(typed, 'abc'), lines)).toEqual({ error: 'ثمن التوصيل غير صالح.' });
  });

  it('shows the core total plus the typed price', () => {
    const form = openDeliveryForm(customer, record);
    expect(shownEstimate(7200, form)).toBe(10200);
    expect(shownEstimate(7200, switchMode(form, 'typed'))).toBe(7200);
  });
});
