export const COMING_SOON = 'قريباً';

/** A screen of the rail that this version does not have yet: it says so rather than stay empty. */
export function PlaceholderScreen({ title }: { title: string }) {
  return (
    <div class="page page-soon">
      <h1 class="page-title">{title}</h1>
      <p class="soon-note">
        <strong>{COMING_SOON}</strong>
        <span>هذه الشاشة غير متوفرة بعد في هذه النسخة من البرنامج.</span>
      </p>
    </div>
  );
}
