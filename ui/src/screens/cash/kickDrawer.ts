import { autoOpenDrawer } from '../../bridge';
import { toast } from '../../state/toasts';

export const DRAWER_ERROR_MS = 5000;

/** After a cash operation: the drawer opens when this machine asks for it; a failure never undoes it. */
export function kickDrawer(): void {
  void autoOpenDrawer((message) => toast(message, 'error', DRAWER_ERROR_MS));
}
