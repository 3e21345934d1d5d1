import type { WorkingCopy } from './workingCopy';

/** The store and rules tabs edit the screen's working copy and save fixed lists of its keys. */
export interface CopyTabProps {
  copy: WorkingCopy;
  onEdit: (changes: WorkingCopy) => void;
  onSave: (keys: readonly string[]) => Promise<void>;
}
