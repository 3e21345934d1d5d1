import { call, type WaContact } from '../../bridge';
import { Icon } from '../../components/Icon';
import { ContactAddRow } from './ContactAddRow';
import { roleBadge } from './whatsappModel';

interface ContactsCardProps {
  contacts: readonly WaContact[];
  onChanged: () => void;
}

/** The phone numbers the accountant answers. */
export function ContactsCard({ contacts, onChanged }: ContactsCardProps) {
  const remove = async (id: string) => {
    try {
      await call('waRemoveContact', { id });
    } catch {
      // The reload shows what is still listed.
    }
    onChanged();
  };

  return (
    <section class="card wa-card">
      <h3 class="card-title">الأرقام المسموح لها</h3>
      {contacts.length === 0 ? (
        <p class="muted">زيد رقمك ورقم المسير باش تبداو.</p>
      ) : (
        <ul class="wa-contacts">
          {contacts.map((c) => (
            <li key={c.id} class="wa-contact">
              <strong dir="ltr">+{c.phone}</strong>
              <span class="wa-contact-name">{c.name ?? ''}</span>
              <span class={c.role === 'owner' ? 'badge badge-brand' : 'badge badge-grey'}>{roleBadge(c.role)}</span>
              <button
                type="button"
                class="icon-btn icon-btn-sm icon-btn-danger"
                aria-label="حذف"
                title="حذف"
                onClick={() => remove(c.id)}
              >
                <Icon name="trash" />
              </button>
            </li>
          ))}
        </ul>
      )}
      <ContactAddRow onAdded={onChanged} />
    </section>
  );
}
