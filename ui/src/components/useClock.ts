import { useEffect, useState } from 'preact/hooks';

export const CLOCK_REFRESH_MS = 15000;

/** The current time, refreshed every 15 s. */
export function useClock(): Date {
  const [now, setNow] = useState(() => new Date());
  useEffect(() => {
    const timer = window.setInterval(() => setNow(new Date()), CLOCK_REFRESH_MS);
    return () => window.clearInterval(timer);
  }, []);
  return now;
}
