import { useLayoutEffect, useRef, useState } from 'preact/hooks';
import type { VariantListRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { formatMoney } from '../../format';
import { toast } from '../../state/toasts';
import { itemName } from './cartModel';
import { dialogs, type PickerRequest } from './posDialogs';
import { addItem } from './posState';
import { focusSearch } from './searchField';

interface OptionsProps {
  title: string;
  kind: 'color' | 'size';
  options: VariantListRow[];
  chosen: string | null;
  onChoose: (v: VariantListRow) => void;
}

function Options({ title, kind, options, chosen, onChoose }: OptionsProps) {
  return (
    <fieldset class="picker-section">
      <legend class="section-title">{title}</legend>
      <div class="picker-options" role="radiogroup" aria-label={title}>
        {options.map((v) => (
          <button
            key={v.id}
            type="button"
            role="radio"
            aria-checked={chosen === v.id}
            data-kind={kind}
            class={chosen === v.id ? 'picker-option is-chosen' : 'picker-option'}
            onClick={() => onChoose(v)}
          >
            <bdi class="picker-name">{v.name}</bdi>
            {v.price_delta !== 0 && (
              <span class="picker-delta" dir="ltr">
                +{formatMoney(v.price_delta)}
              </span>
            )}
            {v.qty !== null && (
              <span class={v.qty <= 0 ? 'picker-qty is-out' : 'picker-qty'} dir="ltr">
                ({v.qty})
              </span>
            )}
          </button>
        ))}
      </div>
    </fieldset>
  );
}

export function VariantPicker({ request }: { request: PickerRequest }) {
  const { product, variants } = request;
  const colors = variants.filter((v) => v.kind === 'color');
  const sizes = variants.filter((v) => v.kind === 'size');
  const [color, setColor] = useState<VariantListRow | null>(null);
  const [size, setSize] = useState<VariantListRow | null>(null);
  // Keys may come faster than the dialog redraws: the choices are read from here.
  const chosen = useRef<{ color: VariantListRow | null; size: VariantListRow | null }>({ color: null, size: null });
  const focusFirst = (selector: string) => document.querySelector<HTMLElement>(selector)?.focus();
  useLayoutEffect(() => focusFirst('.picker .picker-option'), []);

  const close = () => {
    dialogs.picker.value = null;
    setTimeout(focusSearch, 0);
  };

  const add = () => {
    const { color, size } = chosen.current;
    if (colors.length > 0 && !color) return void toast('اختر اللون', 'error');
    if (sizes.length > 0 && !size) return void toast('اختر المقاس', 'error');
    addItem(
      {
        productId: product.id,
        colorId: color?.id ?? null,
        sizeId: size?.id ?? null,
        name: itemName(product.name, [color?.name, size?.name]),
        price: product.price + (color?.price_delta ?? 0) + (size?.price_delta ?? 0),
      },
      product.price,
    );
    close();
  };

  // Keyboard: each choice moves on to the next thing to choose, then to the add button.
  const chooseColor = (v: VariantListRow) => {
    chosen.current.color = v;
    setColor(v);
    if (sizes.length > 0 && !chosen.current.size) focusFirst('.picker [data-kind="size"]');
    else focusFirst('.picker-add');
  };
  const chooseSize = (v: VariantListRow) => {
    chosen.current.size = v;
    setSize(v);
    if (colors.length > 0 && !chosen.current.color) focusFirst('.picker [data-kind="color"]');
    else focusFirst('.picker-add');
  };

  return (
    <Modal
      title={<bdi>{product.name}</bdi>}
      label={product.name}
      onClose={close}
      footer={
        <button type="button" class="btn btn-primary btn-lg picker-add" onClick={add}>
          <Icon name="plus" />
          إضافة للسلة
        </button>
      }
    >
      <div class="picker">
        {colors.length > 0 && <Options title="اللون" kind="color" options={colors} chosen={color?.id ?? null} onChoose={chooseColor} />}
        {sizes.length > 0 && <Options title="المقاس" kind="size" options={sizes} chosen={size?.id ?? null} onChoose={chooseSize} />}
      </div>
    </Modal>
  );
}
