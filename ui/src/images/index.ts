export { compressImage } from './compressImage';
export { pickImageFile } from './pickImageFile';
export { DEFAULT_SHRINK_OPTIONS, estimatedBytes, formatKb, type ShrinkOptions, type ShrunkImage } from './shrinkPlan';
