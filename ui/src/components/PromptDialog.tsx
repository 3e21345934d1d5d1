import { signal } from '@preact/signals';
import { useEffect, useRef, useState } from 'preact/hooks';

interface PendingPrompt {
  question: string;
  resolve: (answer: string | null) => void;
}

const pendingPrompt = signal<PendingPrompt | null>(null);

/** Asks for one line of text in the program's own dialog; null when cancelled. */
export function askText(question: string): Promise<string | null> {
  pendingPrompt.value?.resolve(null);
  return new Promise((resolve) => {
    pendingPrompt.value = { question, resolve };
  });
}

function answer(text: string | null): void {
  const pending = pendingPrompt.value;
  pendingPrompt.value = null;
  pending?.resolve(text);
}

function PromptBox({ question }: { question: string }) {
  const [text, setText] = useState('');
  const input = useRef<HTMLInputElement>(null);
  useEffect(() => input.current?.focus(), []);
  return (
    <div class="modal-backdrop">
      <div class="modal confirm" role="alertdialog" aria-modal="true" aria-label={question}>
        <form
          onSubmit={(e) => {
            e.preventDefault();
            answer(text);
          }}
        >
          <label class="field">
            <span class="confirm-text">{question}</span>
            <input ref={input} type="text" value={text} onInput={(e) => setText((e.currentTarget as HTMLInputElement).value)} />
          </label>
          <div class="modal-actions">
            <button type="submit" class="btn btn-primary">
              متابعة
            </button>
            <button type="button" class="btn btn-ghost" onClick={() => answer(null)}>
              إلغاء
            </button>
          </div>
        </form>
      </div>
    </div>
  );
}

export function PromptDialog() {
  const pending = pendingPrompt.value;
  return pending ? <PromptBox question={pending.question} key={pending.question} /> : null;
}
