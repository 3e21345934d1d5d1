/** A screen whose content comes later: its title on an empty page. */
export function PlaceholderScreen({ title }: { title: string }) {
  return (
    <div class="page">
      <h1 class="page-title">{title}</h1>
    </div>
  );
}
