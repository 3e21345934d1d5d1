// Opens the system's file chooser for one image.

/** The image file the user picks, or undefined when the chooser is closed without a choice. */
export function pickImageFile(): Promise<File | undefined> {
  return new Promise((resolve) => {
    const input = document.createElement('input');
    input.type = 'file';
    input.accept = 'image/*';
    input.style.display = 'none';
    let settled = false;
    const finish = (file: File | undefined) => {
      if (settled) return;
      settled = true;
      window.removeEventListener('focus', onWindowFocus);
      input.remove();
      resolve(file);
    };
    // Web views without the chooser's cancel event: the window gets its focus back on cancel, and
    // a chosen file's change event follows shortly after that focus.
    const onWindowFocus = () => {
      window.setTimeout(() => finish(input.files?.[0]), 800);
    };
    input.addEventListener('change', () => finish(input.files?.[0]));
    input.addEventListener('cancel', () => finish(undefined));
    document.body.append(input);
    window.addEventListener('focus', onWindowFocus);
    input.click();
  });
}
