import { Icon } from './Icon';

/** The platform link and the number of colours and sizes, beside a product's name. */
export function ProductBadges({ origin, variantCount }: { origin: string; variantCount: number }) {
  return (
    <>
      {origin === 'platform' && (
        <span class="badge badge-brand badge-icon" title="مرتبط بالمنصة">
          <Icon name="cloud" size={14} />
        </span>
      )}
      {variantCount > 0 && <span class="badge badge-grey badge-sm">{variantCount} خيار</span>}
    </>
  );
}
