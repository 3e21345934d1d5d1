/** The platform's server, offered when pairing; the owner may type another. */
export const DEFAULT_PLATFORM_ADDRESS = 'https://platform.qasirola.ma';
