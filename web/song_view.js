'use strict';
// The song's compact view in the page, from the markup that the core
// writes, which holds only the core's own words and numbers, never a word
// of the bank. The markup is a line for each group of a part; after an
// edit of the song shown, only the cells whose markup changed are set
// again, from one part's markup where the edit was of one part, so that a
// note typed redraws a few cells. `page` gives the core, byId and text (a
// core output's size to its UTF-8 text).

function tonbrelSongView(page) {
  const {core, byId} = page;
  let viewCells = [];  // viewCells[part][step]: a step's three cells
  let viewLines = [];
  let viewGroups = [];  // the box of each line that is a group, else null
  let lineParts = [];  // the part of each line's group
  let viewSteps = 0;  // the steps of the song that the view shows
  const kGroupOpen = '<div>';
  const kGroupClose = '</div>';
  const kSectionOpen = '<section>';
  const kSectionClose = '</section>';
  const isGroupLine = (line) => line.startsWith(kGroupOpen);

  function addGroupCells(group, steps) {
    const cells = group.children;
    for (let at = 0; at + 2 < cells.length; at += 3) {
      const step = Number(cells[at + 2].textContent) - 1;
      steps[step] = [cells[at], cells[at + 1], cells[at + 2]];
    }
  }

  // The view made afresh from the core's text, which its lines split.
  function renderView(text, lines) {
    const view = byId('view-song');
    view.innerHTML = text;
    const groups = view.querySelectorAll('.groups > div');
    viewCells = [];
    viewGroups = [];
    lineParts = [];
    let part = -1;
    let next = 0;
    for (const line of lines) {
      if (line === kSectionOpen) viewCells[++part] = [];
      const group = isGroupLine(line) ? groups[next++] : null;
      if (group) addGroupCells(group, viewCells[part]);
      viewGroups.push(group);
      lineParts.push(group ? part : -1);
    }
  }

  // A group's cells, each "<span ...>text" without its close.
  const groupCells = (line) => line.slice(kGroupOpen.length, -kGroupClose.length).split('</span>');
  const kCell = /^<span(?: class="([^"]*)")?>(.*)$/s;

  // A group's box and cells are kept, with the sizes that the browser
  // remembers of them, and only the cells that changed are set again; a
  // group of another count of cells is made again whole.
  function updateGroups(lines) {
    lines.forEach((line, i) => {
      if (line === viewLines[i]) return;
      const group = viewGroups[i];
      const cells = groupCells(line);
      const before = groupCells(viewLines[i]);
      if (cells.length !== before.length) {
        group.innerHTML = line.slice(kGroupOpen.length, -kGroupClose.length);
        addGroupCells(group, viewCells[lineParts[i]]);
        return;
      }
      cells.forEach((cell, at) => {
        if (cell === before[at]) return;
        const [, kind, text] = kCell.exec(cell);
        const span = group.children[at];
        span.className = kind || '';
        span.innerHTML = text;
      });
    });
  }

  const viewText = (size) => page.text(size);

  // The whole view's lines with one part's section as the core writes it
  // now, or null where the song's steps changed, which changes every part.
  function withPartAgain(song, part) {
    if (viewSteps !== core.tonbrel_played_steps(song)) return null;
    const lines = viewText(core.tonbrel_write_part_view(song, part)).split('\n');
    lines.pop();  // what follows the section's last line end
    let start = -1;
    for (let k = 0; k <= part; ++k) start = viewLines.indexOf(kSectionOpen, start + 1);
    const end = viewLines.indexOf(kSectionClose, start) + 1;
    return [...viewLines.slice(0, start), ...lines, ...viewLines.slice(end)];
  }

  // The song's view; after an edit of one part, `part` says which.
  function show(song, part = -1) {
    const sameSong = byId('view').dataset.ready === String(song);
    let lines = sameSong && part >= 0 ? withPartAgain(song, part) : null;
    let text = null;
    if (!lines) {
      text = viewText(core.tonbrel_write_view(song));
      lines = text.split('\n');
    }
    viewSteps = core.tonbrel_played_steps(song);
    const sameShape = sameSong && lines.length === viewLines.length &&
        lines.every((line, i) => line === viewLines[i] ||
                                 (isGroupLine(line) && isGroupLine(viewLines[i])));
    if (sameShape) {
      updateGroups(lines);
    } else {
      renderView(text !== null ? text : lines.join('\n'), lines);
    }
    viewLines = lines;
    byId('view').dataset.ready = song;
  }

  return {show, cells: () => viewCells};
}
