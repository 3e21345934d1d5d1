import './HtmlPreview.css';

/**
 * A page drawn by the core, shown in a frame where it can run nothing. Each page gets a frame of
 * its own: Chromium can leave a frame blank when its `srcdoc` changes while the previous page is
 * still loading.
 */
export function HtmlPreview({ html, title, class: extra }: { html: string; title: string; class?: string }) {
  return (
    <div class={extra ? `html-preview ${extra}` : 'html-preview'}>
      <iframe key={html} title={title} sandbox="" srcDoc={html} class="html-preview-frame" />
    </div>
  );
}
