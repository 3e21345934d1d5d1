import './HtmlPreview.css';

/** A page drawn by the core, shown in a frame where it can run nothing. */
export function HtmlPreview({ html, title, class: extra }: { html: string; title: string; class?: string }) {
  return (
    <div class={extra ? `html-preview ${extra}` : 'html-preview'}>
      <iframe title={title} sandbox="" srcDoc={html} class="html-preview-frame" />
    </div>
  );
}
