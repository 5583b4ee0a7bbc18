// The one stylesheet of the pages (/style.css): plain on the screen, and for print the
// site's header, search and links to other pages left out, the tables ruled, their head
// repeated on every page, and the rows running on from page to page (a row whole, a
// state's heading with the row under it), so no page is left part empty.
#pragma once

namespace ona::web {

inline constexpr char kStylesheet[] =
    R"(html { font-family: system-ui, sans-serif; color: #111; background: #fff; }
body { margin: 0 auto; max-width: 72rem; padding: 0 1rem; line-height: 1.4; }
header.site { display: flex; flex-wrap: wrap; gap: 0.5rem 1.5rem; align-items: baseline;
  border-bottom: 2px solid #234; padding: 0.6rem 0; }
header.site .home { font-weight: bold; color: #234; text-decoration: none; }
header.site nav a { margin-right: 0.8rem; }
form.search { margin-left: auto; }
.notice { border: 2px solid #a40; background: #fff3e0; padding: 0.5rem 0.8rem; }
.error, .none { font-weight: bold; }
dl.company, dl.service { display: grid; grid-template-columns: max-content auto; gap: 0 1rem; }
dl dt { color: #555; }
dl dd { margin: 0; }
table { border-collapse: collapse; margin: 1rem 0; }
th, td { text-align: left; padding: 0.15rem 0.6rem; vertical-align: top; }
thead th { border-bottom: 2px solid #234; }
tr.state th { background: #e8eef4; border-top: 1px solid #234; padding-top: 0.4rem; }
tr.group td { border-top: 1px solid #bbb; }
td.slot { text-align: right; }
td.count { text-align: right; }
td.missing { background: #fbe4e4; }
.unknown { color: #a40; font-style: italic; }
pre.intro { white-space: pre-wrap; }
footer { border-top: 1px solid #bbb; margin-top: 2rem; padding: 0.5rem 0; color: #555; }
@media print {
  header.site, footer, p.forms, p.parts, p.related { display: none; }
  body { max-width: none; font-size: 10pt; }
  a { color: inherit; text-decoration: none; }
  table.report { width: 100%; }
  th, td { border: 1px solid #888; }
  thead { display: table-header-group; }
  tr { break-inside: avoid; }
  h1, tr.state { break-after: avoid; }
}
)";

}  // namespace ona::web
