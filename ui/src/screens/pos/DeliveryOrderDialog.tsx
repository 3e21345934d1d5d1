import { useEffect, useState } from 'preact/hooks';
import { call } from '../../bridge';
import { Modal } from '../../components/Modal';
import { formatMoney } from '../../format';
import { runActionAsync } from '../../state/actions';
import { ERROR_TOAST_MS, toast } from '../../state/toasts';
import {
  chooseCity,
  cityLabel,
  deliveryLines,
  deliveryRequest,
  openDeliveryForm,
  receiveCities,
  shownEstimate,
  switchMode,
  typePrice,
  visibleCities,
  type DeliveryForm,
} from './deliveryOrderModel';
import { dialogs } from './posDialogs';
import { clearCart, pos } from './posState';

const EXPLANATION =
  'يُرسل الطلب لمتجرك على Qasirola كطلب عادي (تأكيد، شحن، تتبع). لا يُخصم من صندوق المحل ولا من مخزونه هنا: المنصة تحجز المخزون عند التأكيد ويصلك التحديث تلقائياً. الأثمنة تُحسب حسب المنصة.';

const inputValue = (e: Event) => (e.currentTarget as HTMLInputElement).value;

export function DeliveryOrderDialog() {
  const [form, setForm] = useState<DeliveryForm>(() => openDeliveryForm(pos.customer.value, null));
  const [cartTotal, setCartTotal] = useState(0);
  const [busy, setBusy] = useState(false);
  const close = () => (dialogs.delivery.value = false);
  const lines = pos.lines.value;

  // Every change applies to the form as it is then: a list of cities arriving while the cashier
  // types keeps what was typed.
  const setText = (key: 'name' | 'phone' | 'filter' | 'typedCity' | 'address' | 'note') => (e: Event) => {
    const value = inputValue(e);
    setForm((f) => ({ ...f, [key]: value }));
  };

  useEffect(() => {
    let open = true;
    // The last list received, then the platform's current one when it answers.
    void call('cachedCities', {})
      .catch(() => null)
      .then((cached) => {
        if (!open) return;
        if (cached) setForm((f) => receiveCities(f, cached));
        return call('fetchCities', {}).then((fresh) => {
          if (open && fresh) setForm((f) => receiveCities(f, fresh));
        });
      })
      .catch(() => {});
    return () => {
      open = false;
    };
  }, []);

  useEffect(() => {
    let current = true;
    call('priceCart', { lines: deliveryLines(lines) })
      .then((priced) => current && setCartTotal(priced.total))
      .catch(() => current && setCartTotal(0));
    return () => {
      current = false;
    };
  }, [lines]);

  const send = async () => {
    if (busy) return;
    const request = deliveryRequest(form, lines);
    if ('error' in request) {
      toast(request.error, 'error', ERROR_TOAST_MS);
      return;
    }
    setBusy(true);
    const id = await runActionAsync(() => call('createDeliveryOrder', request), 'تم تسجيل طلب التوصيل وسيُرسل للمنصة');
    setBusy(false);
    if (id === undefined) return;
    close();
    clearCart();
  };

  const listMode = form.mode === 'list';
  const hasCities = form.cities.length > 0;

  return (
    <Modal
      title="طلب توصيل عبر المنصة"
      onClose={close}
      footer={
        <button type="button" class="btn btn-primary btn-lg" disabled={busy} onClick={() => void send()}>
          إرسال للمنصة
        </button>
      }
    >
      <form
        class="form delivery-form"
        onSubmit={(e) => {
          e.preventDefault();
          void send();
        }}
      >
        <p class="note">{EXPLANATION}</p>
        <label class="field">
          <span>اسم الزبون</span>
          <input type="text" value={form.name} onInput={setText('name')} />
        </label>
        <label class="field">
          <span>الهاتف</span>
          <input
            type="text"
            inputMode="tel"
            dir="ltr"
            data-osk="tel"
            value={form.phone}
            onInput={setText('phone')}
          />
        </label>

        <div class="field">
          <span class="delivery-city-head">
            <span>مدينة التوصيل</span>
            {hasCities && (
              <button
                type="button"
                class="btn btn-ghost"
                onClick={() => setForm((f) => switchMode(f, f.mode === 'list' ? 'typed' : 'list'))}
              >
                {listMode ? 'مدينة غير موجودة؟ اكتبها' : 'اختيار من مدن المتجر'}
              </button>
            )}
          </span>
          {listMode ? (
            <>
              <input
                type="text"
                placeholder="بحث…"
                aria-label="بحث…"
                value={form.filter}
                onInput={setText('filter')}
              />
              <ul class="choice-list delivery-cities" aria-label="مدينة التوصيل">
                {visibleCities(form).map((city) => (
                  <li key={city.id}>
                    <button
                      type="button"
                      class={city.id === form.cityId ? 'choice is-chosen' : 'choice'}
                      aria-pressed={city.id === form.cityId}
                      onClick={() => setForm((f) => chooseCity(f, city.id))}
                    >
                      <bdi class="choice-name">{cityLabel(city, form.defaultCityId)}</bdi>
                    </button>
                  </li>
                ))}
              </ul>
            </>
          ) : (
            <label class="field">
              <span>اسم المدينة</span>
              <input type="text" value={form.typedCity} onInput={setText('typedCity')} />
            </label>
          )}
        </div>

        <label class="field">
          <span>ثمن التوصيل (DH)</span>
          <input
            type="text"
            inputMode="decimal"
            class="num-input"
            data-osk="decimal"
            placeholder={listMode ? '0' : 'حسب المنصة'}
            value={form.priceText}
            onInput={(e) => {
              const text = inputValue(e);
              setForm((f) => typePrice(f, text));
            }}
          />
          <small class="muted">{listMode ? 'ثمن المدينة في المنصة، ويمكن تغييره' : 'فارغ = بدون ثمن توصيل'}</small>
        </label>
        <label class="field">
          <span>العنوان</span>
          <input
            type="text"
            placeholder="الحي، الزنقة، رقم…"
            value={form.address}
            onInput={setText('address')}
          />
        </label>
        <label class="field">
          <span>ملاحظة للتوصيل</span>
          <input type="text" value={form.note} onInput={setText('note')} />
        </label>

        <div class="delivery-estimate">
          <span>المجموع التقديري</span>
          <strong dir="ltr">{formatMoney(shownEstimate(cartTotal, form))}</strong>
        </div>
        <button type="submit" hidden />
      </form>
    </Modal>
  );
}
