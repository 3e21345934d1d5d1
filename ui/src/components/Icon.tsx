import { iconShape, type IconName } from './icons';

interface IconProps {
  name: IconName | (string & {});
  size?: number;
  strokeWidth?: number;
  class?: string;
}

export function Icon({ name, size = 18, strokeWidth = 2, class: className }: IconProps) {
  const Shape = iconShape(name);
  return (
    <svg
      class={className ? `icon ${className}` : 'icon'}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill="none"
      stroke="currentColor"
      stroke-width={strokeWidth}
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      <Shape />
    </svg>
  );
}
