import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import { runActionAsync } from '../../state/actions';
import { DEFAULT_PLATFORM_ADDRESS } from './platformAddress';

const CODE_LENGTH = 6;

/** Trades the pairing code shown on the platform for a link of this till to the store. */
export function PairingForm() {
  const [address, setAddress] = useState(DEFAULT_PLATFORM_ADDRESS);
  const [code, setCode] = useState('');
  const [deviceName, setDeviceName] = useState('Caisse 1');
  const [busy, setBusy] = useState(false);

  const pair = async () => {
    setBusy(true);
    const done = await runActionAsync(
      async () => (await call('pairDevice', { address, code, deviceName }), true),
      'تم ربط الجهاز بمتجرك',
    );
    setBusy(false);
    if (done) setCode('');
  };

  return (
    <form
      class="pairing-form"
      onSubmit={(e) => {
        e.preventDefault();
        if (code.length === CODE_LENGTH && !busy) void pair();
      }}
    >
      <p class="muted">
        من لوحة متجرك في Qasirola ← «أجهزتي المحلية» ولّد رمز ربط من 6 أرقام ثم أدخله هنا. يتم إرسال كميات المخزون
        فقط؛ مبيعاتك وأرباحك تبقى على هذا الجهاز.
      </p>
      <label class="field">
        <span>رابط المنصة</span>
        <input
          name="address"
          dir="ltr"
          value={address}
          onInput={(e) => setAddress((e.currentTarget as HTMLInputElement).value)}
        />
      </label>
      <div class="grid-2">
        <label class="field">
          <span>رمز الربط</span>
          <input
            name="code"
            dir="ltr"
            inputMode="numeric"
            autoComplete="off"
            maxLength={CODE_LENGTH}
            value={code}
            onInput={(e) => {
              const input = e.currentTarget as HTMLInputElement;
              const digits = input.value.replace(/\D/g, '').slice(0, CODE_LENGTH);
              input.value = digits;
              setCode(digits);
            }}
          />
        </label>
        <label class="field">
          <span>اسم الجهاز</span>
          <input
            name="deviceName"
            value={deviceName}
            onInput={(e) => setDeviceName((e.currentTarget as HTMLInputElement).value)}
          />
        </label>
      </div>
      <div class="row">
        <button type="submit" class="btn btn-primary" disabled={code.length !== CODE_LENGTH || busy}>
          {busy ? 'جارٍ الربط…' : 'ربط الجهاز'}
        </button>
      </div>
    </form>
  );
}
