import type { TabChoice } from './TabBar';

interface SegmentedChoiceProps<T extends string> {
  choices: readonly TabChoice<T>[];
  current: T;
  onChoose: (id: T) => void;
  label: string;
}

/** A row of buttons of which one is pressed: a filter such as the period or the channel. */
export function SegmentedChoice<T extends string>({ choices, current, onChoose, label }: SegmentedChoiceProps<T>) {
  return (
    <div class="segmented" role="group" aria-label={label}>
      {choices.map((c) => (
        <button
          key={c.id}
          type="button"
          class={current === c.id ? 'segment is-active' : 'segment'}
          aria-pressed={current === c.id}
          onClick={() => onChoose(c.id)}
        >
          {c.label}
        </button>
      ))}
    </div>
  );
}
