/** The program's mark, the letters QL in a rounded square. */
export function Mark({ size = 'md' }: { size?: 'sm' | 'md' | 'lg' }) {
  return (
    <span class={`mark mark-${size}`} aria-hidden="true">
      QL
    </span>
  );
}
