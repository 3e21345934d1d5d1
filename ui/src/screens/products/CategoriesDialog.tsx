import { useState } from 'preact/hooks';
import { call } from '../../bridge';
import type { CategoryRow } from '../../bridge/commands';
import { Icon } from '../../components/Icon';
import { Modal } from '../../components/Modal';
import { swatchColor } from '../../components/swatchColor';
import { runActionAsync } from '../../state/actions';

const NEW_COLOR = '#2563eb';

export function CategoriesDialog({ categories, onClose }: { categories: CategoryRow[]; onClose: () => void }) {
  const [name, setName] = useState('');
  const [color, setColor] = useState(NEW_COLOR);

  const add = async () => {
    const id = await runActionAsync(() => call('saveCategory', { name, color }));
    if (id !== undefined) {
      setName('');
      setColor(NEW_COLOR);
    }
  };

  return (
    <Modal title="الفئات" onClose={onClose}>
      <ul class="plain-list">
        {categories.map((c) => (
          <li key={c.id} class="plain-row">
            <span class="swatch" style={{ background: swatchColor(c.color) }} />
            <span class="plain-row-main" dir="auto">
              {c.name}
            </span>
            <button
              type="button"
              class="icon-btn icon-btn-sm icon-btn-danger"
              aria-label="أرشفة"
              title="أرشفة"
              onClick={() => void runActionAsync(() => call('archiveCategory', { categoryId: c.id }))}
            >
              <Icon name="trash" size={16} />
            </button>
          </li>
        ))}
      </ul>
      <div class="add-row">
        <input
          type="text"
          placeholder="اسم الفئة"
          value={name}
          onInput={(e) => setName((e.currentTarget as HTMLInputElement).value)}
          onKeyDown={(e) => {
            if (e.key === 'Enter' && name.trim()) void add();
          }}
        />
        <input
          type="color"
          class="color-input"
          aria-label="اللون"
          value={color}
          onInput={(e) => setColor((e.currentTarget as HTMLInputElement).value)}
        />
        <button type="button" class="btn btn-primary" disabled={!name.trim()} onClick={() => void add()}>
          <Icon name="plus" />
          إضافة
        </button>
      </div>
    </Modal>
  );
}
