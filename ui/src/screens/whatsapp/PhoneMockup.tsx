import { useEffect, useState } from 'preact/hooks';
import { MESSAGE_GAP_MS, PHONE_TABS, type PhoneTabId } from './whatsappModel';

/** A telephone showing an example conversation, its messages arriving one after another. */
export function PhoneMockup() {
  const [tab, setTab] = useState<PhoneTabId>('cash');
  const [shown, setShown] = useState(0);
  const conversation = PHONE_TABS.find((t) => t.id === tab) ?? PHONE_TABS[0];

  useEffect(() => {
    let count = 0;
    const timer = setInterval(() => {
      count += 1;
      setShown(count);
      if (count >= conversation.messages.length) clearInterval(timer);
    }, MESSAGE_GAP_MS);
    return () => clearInterval(timer);
  }, [tab]);

  return (
    <div class="wa-phone" aria-label="مثال محادثة">
      <div class="wa-phone-tabs" role="tablist">
        {PHONE_TABS.map((t) => (
          <button
            type="button"
            role="tab"
            key={t.id}
            aria-selected={t.id === tab}
            class={t.id === tab ? 'wa-phone-tab is-active' : 'wa-phone-tab'}
            onClick={() => {
              setShown(0);
              setTab(t.id);
            }}
          >
            {t.label}
          </button>
        ))}
      </div>
      <div class="wa-chat">
        {conversation.messages.slice(0, shown).map((m, i) => (
          <div key={`${tab}-${i}`} class={m.me ? 'wa-bubble is-me' : 'wa-bubble'} dir="auto">
            {m.lines.map((line) => (
              <div key={line}>{line}</div>
            ))}
            {m.file && (
              <div class="wa-file">
                <span class="wa-file-icon" aria-hidden="true">
                  📄
                </span>
                <span>
                  <strong dir="ltr">{m.file.name}</strong>
                  <small>{m.file.caption}</small>
                </span>
              </div>
            )}
          </div>
        ))}
      </div>
    </div>
  );
}
