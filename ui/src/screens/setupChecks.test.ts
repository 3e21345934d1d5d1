import { describe, expect, it } from 'vitest';
import { checkNewShop, type NewShopForm } from './setupChecks';

const good: NewShopForm = {
  storeName: 'محل الأمانة',
  ownerName: 'سعيد',
  pin: '1234',
  pinConfirm: '1234',
  recoveryPassword: 'sesame-42',
  recoveryConfirm: 'sesame-42',
};

describe('new shop checks', () => {
  it('accepts a complete form', () => {
    expect(checkNewShop(good)).toBeNull();
    expect(checkNewShop({ ...good, pin: '00001234', pinConfirm: '00001234' })).toBeNull();
  });

  it.each([
    [{ storeName: '   ' }, 'أدخل اسم المحل واسم المالك.'],
    [{ ownerName: '' }, 'أدخل اسم المحل واسم المالك.'],
    [{ pin: '123', pinConfirm: '123' }, 'الرقم السري من 4 إلى 8 أرقام.'],
    [{ pin: '123456789', pinConfirm: '123456789' }, 'الرقم السري من 4 إلى 8 أرقام.'],
    [{ pin: '12a4', pinConfirm: '12a4' }, 'الرقم السري من 4 إلى 8 أرقام.'],
    [{ pinConfirm: '4321' }, 'الرقمان السريان غير متطابقين.'],
    [{ recoveryPassword: 'short', recoveryConfirm: 'short' }, 'كلمة سر الاسترجاع 8 أحرف على الأقل.'],
    [{ recoveryConfirm: 'sesame-43' }, 'كلمتا سر الاسترجاع غير متطابقتين.'],
  ])('%j gives its message', (change, message) => {
    expect(checkNewShop({ ...good, ...change })).toBe(message);
  });

  it('reports the first failure in order when several fail', () => {
    const allWrong: NewShopForm = {
      storeName: '',
      ownerName: '',
      pin: '1',
      pinConfirm: '2',
      recoveryPassword: 'x',
      recoveryConfirm: 'y',
    };
    const messages: string[] = [];
    let form = allWrong;
    const fixes: Partial<NewShopForm>[] = [
      { storeName: 'a', ownerName: 'b' },
      { pin: '1234' },
      { pinConfirm: '1234' },
      { recoveryPassword: '12345678' },
      { recoveryConfirm: '12345678' },
    ];
    for (const fix of fixes) {
      messages.push(checkNewShop(form)!);
      form = { ...form, ...fix };
    }
    expect(messages).toEqual([
      'أدخل اسم المحل واسم المالك.',
      'الرقم السري من 4 إلى 8 أرقام.',
      'الرقمان السريان غير متطابقين.',
      'كلمة سر الاسترجاع 8 أحرف على الأقل.',
      'كلمتا سر الاسترجاع غير متطابقتين.',
    ]);
    expect(checkNewShop(form)).toBeNull();
  });
});
