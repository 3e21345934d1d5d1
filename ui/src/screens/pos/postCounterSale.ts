import { call } from '../../bridge';
import type { PostedSale, PricedCart, SaleRequest } from '../../bridge/commands';
import { runActionAsync } from '../../state/actions';
import { requestApproval } from '../../state/approval';

/**
 * Posts the sale, first asking a manager's PIN when the core priced a discount the signed-in user
 * may not give alone. Undefined when the PIN was not given or the core refused the sale.
 */
export async function postCounterSale(request: SaleRequest, priced: PricedCart): Promise<PostedSale | undefined> {
  let approval: string | undefined;
  if (priced.discountNeedsApproval) {
    const granted = await requestApproval('postSale', request);
    if (!granted) return undefined;
    approval = granted.ticket;
  }
  return runActionAsync(() => call('postSale', approval ? { ...request, approval } : request));
}
