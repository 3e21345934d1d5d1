export { amountInputText, formatMoney, formatQtyMilli, formatRate, parseAmount, parseQtyMilli, parseRate, readAmount } from './money';
export { formatClock, formatDate, formatDateTime, formatLongDate, formatRelative, formatShortDate } from './dates';
export { escapeHtml } from './html';
export { DIRECT_METHOD_CHOICES, paymentMethodLabel, PAYMENT_METHOD_LABELS, roleLabel, ROLE_LABELS } from './labels';
