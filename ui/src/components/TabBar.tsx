import type { ComponentChildren } from 'preact';

export interface TabChoice<T extends string> {
  id: T;
  label: string;
  /** A red count beside the label, shown when above 0. */
  badge?: number;
}

interface TabBarProps<T extends string> {
  tabs: readonly TabChoice<T>[];
  current: T;
  onChoose: (id: T) => void;
  /** Extra class names beside "tabs". */
  class?: string;
  label?: string;
  /** Shown after the tabs, inside the bar. */
  children?: ComponentChildren;
}

/** A row of tabs: one shows at a time. */
export function TabBar<T extends string>({ tabs, current, onChoose, class: extra, label, children }: TabBarProps<T>) {
  return (
    <div class={extra ? `tabs ${extra}` : 'tabs'} role="tablist" aria-label={label}>
      {tabs.map((t) => (
        <button
          key={t.id}
          type="button"
          role="tab"
          aria-selected={current === t.id}
          class={current === t.id ? 'tab is-active' : 'tab'}
          onClick={() => onChoose(t.id)}
        >
          {t.label}
          {t.badge !== undefined && t.badge > 0 && <span class="badge badge-red tab-badge">{t.badge}</span>}
        </button>
      ))}
      {children}
    </div>
  );
}
