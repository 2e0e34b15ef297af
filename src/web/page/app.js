// The recordings page: the rooms come from the server's event stream, the buttons call the JSON
// API, and every row is updated in place so an open file list or a focused button survives the
// many updates a recording sends.
'use strict';

(() => {
  const roomsBox = document.getElementById('rooms');
  const emptyLine = document.getElementById('empty');
  const problemLine = document.getElementById('problem');
  const messageLine = document.getElementById('message');
  const connection = document.getElementById('connection');
  const template = document.getElementById('room-template');
  const addForm = document.getElementById('add-form');
  const roomInput = document.getElementById('room-input');
  const qualityInput = document.getElementById('quality-input');
  const addButton = document.getElementById('add-button');

  // room name -> its element; kept beside the DOM so a lookup never has to quote a selector.
  const rows = new Map();

  // Thrown after a 401 has sent the browser to the login page: nothing is left to show.
  const LEFT_FOR_LOGIN = Symbol('left for login');

  function roomPath(room, rest = '') {
    return `/api/rooms/${encodeURIComponent(room)}${rest}`;
  }

  async function api(method, path, body) {
    const init = { method, headers: { Accept: 'application/json' }, credentials: 'same-origin' };
    if (body !== undefined) {
      init.headers['Content-Type'] = 'application/json';
      init.body = JSON.stringify(body);
    }
    let response;
    try {
      response = await fetch(path, init);
    } catch (_) {
      throw new Error('无法连接服务器');
    }
    // A session that ran out may also be answered by a redirect that fetch follows silently.
    const landedOnLogin = response.redirected && new URL(response.url).pathname === '/login';
    if (response.status === 401 || landedOnLogin) {
      window.location.assign('/login');
      throw LEFT_FOR_LOGIN;
    }
    const text = await response.text();
    let data = null;
    if (text) {
      try {
        data = JSON.parse(text);
      } catch (_) {
        data = null;
      }
    }
    if (!response.ok) {
      const said = data && typeof data.error === 'string' && data.error;
      throw new Error(said || `服务器回答 ${response.status}`);
    }
    return data;
  }

  function showMessage(text) {
    messageLine.textContent = text;
  }

  function showFailure(error) {
    if (error === LEFT_FOR_LOGIN) return;
    showMessage(error instanceof Error ? error.message : String(error));
  }

  // Formatting

  function formatBytes(bytes) {
    const n = Number(bytes) || 0;
    if (n < 1024) return `${n} B`;
    const units = ['KiB', 'MiB', 'GiB', 'TiB'];
    let value = n / 1024;
    let unit = 0;
    // Compared after rounding, so 1023.96 KiB reads 1.0 MiB rather than 1024.0 KiB.
    while (unit < units.length - 1 && Number(value.toFixed(1)) >= 1024) {
      value /= 1024;
      unit += 1;
    }
    return `${value.toFixed(1)} ${units[unit]}`;
  }

  function formatDuration(seconds) {
    const total = Math.max(0, Math.floor(Number(seconds) || 0));
    const h = Math.floor(total / 3600);
    const m = Math.floor((total % 3600) / 60);
    const s = total % 60;
    return `${h}:${String(m).padStart(2, '0')}:${String(s).padStart(2, '0')}`;
  }

  function formatBitrate(bitsPerSecond) {
    const n = Number(bitsPerSecond) || 0;
    if (n <= 0) return '';
    return `${Math.round(n / 1000)} kbit/s`;
  }

  // Rows

  function createRow(room) {
    const row = template.content.firstElementChild.cloneNode(true);
    row.dataset.room = room;
    row.querySelector('.stop-button').addEventListener('click', () => {
      act(row, 'POST', roomPath(room, '/stop'));
    });
    row.querySelector('.start-button').addEventListener('click', () => {
      act(row, 'POST', roomPath(room, '/start'));
    });
    row.querySelector('.remove-button').addEventListener('click', () => removeRoom(row, room));
    row.querySelector('.files-button').addEventListener('click', () => toggleFiles(row, room));
    return row;
  }

  function setText(row, selector, text) {
    const element = row.querySelector(selector);
    if (element.textContent !== text) element.textContent = text;
  }

  // On a phone a card leaves out the lines it has nothing for; the grid keeps the empty cell.
  function setValue(row, selector, text) {
    setText(row, selector, text);
    row.querySelector(selector).closest('.cell').classList.toggle('blank', text === '');
  }

  function fillRow(row, info) {
    const state = String(info.state || '');
    row.dataset.state = state;
    setText(row, '.room-name', String(info.room));
    setText(row, '.quality', info.quality ? String(info.quality) : '最高');
    setText(row, '.state', String(info.stateText || ''));
    setText(row, '.detail', String(info.detail || ''));

    const fileName = row.querySelector('.file-name');
    setValue(row, '.file-name', String(info.fileName || ''));
    if (info.file) fileName.title = String(info.file);
    else fileName.removeAttribute('title');

    // A room that never had a file shows blanks, not a zero size and length.
    const hasFile = Boolean(info.file) || Number(info.bytes) > 0;
    setValue(row, '.size', hasFile ? formatBytes(info.bytes) : '');
    setValue(row, '.duration', hasFile ? formatDuration(info.streamSeconds) : '');
    setValue(row, '.bitrate', formatBitrate(info.bitrate));

    row.querySelector('.stop-button').hidden = state === 'stopped' || state === 'stopping';
    row.querySelector('.start-button').hidden = state !== 'stopped';
  }

  function updateEmpty() {
    emptyLine.hidden = rows.size > 0;
  }

  function upsertRoom(info) {
    if (!info || info.room === undefined || info.room === null) return;
    const room = String(info.room);
    let row = rows.get(room);
    if (!row) {
      row = createRow(room);
      rows.set(room, row);
      roomsBox.appendChild(row);
    }
    fillRow(row, info);
    updateEmpty();
  }

  function dropRoom(room) {
    const row = rows.get(room);
    if (!row) return;
    rows.delete(room);
    row.remove();
    updateEmpty();
  }

  // The whole list, as sent on every (re)connection. Rows still listed are kept and moved into
  // the server's order rather than rebuilt, so their open file lists stay open.
  function replaceRooms(list) {
    const wanted = new Set();
    for (const info of list) {
      if (info && info.room !== undefined && info.room !== null) wanted.add(String(info.room));
    }
    for (const room of Array.from(rows.keys())) {
      if (!wanted.has(room)) dropRoom(room);
    }
    let next = roomsBox.firstElementChild;
    for (const info of list) {
      upsertRoom(info);
      const row = rows.get(String(info.room));
      if (!row) continue;
      // Moving a row that already stands in its place would take the focus off its buttons.
      if (row === next) next = row.nextElementSibling;
      else roomsBox.insertBefore(row, next);
    }
    for (const row of rows.values()) {
      if (isFilesOpen(row)) loadFiles(row, row.dataset.room);
    }
    updateEmpty();
  }

  function showProblem(problem) {
    const text = problem ? String(problem) : '';
    problemLine.textContent = text;
    problemLine.hidden = text === '';
  }

  // Actions

  function setBusy(row, busy) {
    for (const button of row.querySelectorAll('.actions button')) button.disabled = busy;
  }

  async function act(row, method, path) {
    setBusy(row, true);
    try {
      const info = await api(method, path);
      showMessage('');
      if (info && rows.has(String(info.room))) upsertRoom(info);
    } catch (error) {
      showFailure(error);
    } finally {
      setBusy(row, false);
    }
  }

  async function removeRoom(row, room) {
    if (!window.confirm(`删除房间 ${room}？其录制将结束。`)) return;
    setBusy(row, true);
    try {
      await api('DELETE', roomPath(room));
      showMessage('');
      dropRoom(room);
    } catch (error) {
      showFailure(error);
      setBusy(row, false);
    }
  }

  addForm.addEventListener('submit', async (event) => {
    event.preventDefault();
    const room = roomInput.value.trim();
    const quality = qualityInput.value.trim();
    if (!room) {
      showMessage('请填写房间号');
      roomInput.focus();
      return;
    }
    const body = { room };
    if (quality) body.quality = quality;
    addButton.disabled = true;
    try {
      const info = await api('POST', '/api/rooms', body);
      showMessage('');
      upsertRoom(info);
      roomInput.value = '';
      qualityInput.value = '';
    } catch (error) {
      showFailure(error);
    } finally {
      addButton.disabled = false;
    }
  });

  // Finished files

  function isFilesOpen(row) {
    return !row.querySelector('.files').hidden;
  }

  function toggleFiles(row, room) {
    const box = row.querySelector('.files');
    const button = row.querySelector('.files-button');
    if (!box.hidden) {
      box.hidden = true;
      button.setAttribute('aria-expanded', 'false');
      box.replaceChildren();
      return;
    }
    box.hidden = false;
    button.setAttribute('aria-expanded', 'true');
    const note = document.createElement('p');
    note.className = 'files-note';
    note.textContent = '正在读取…';
    box.replaceChildren(note);
    loadFiles(row, room);
  }

  // Answers can overtake each other when a file finishes while a list is being read; only the
  // last request's answer is shown.
  let filesRequestCount = 0;

  async function loadFiles(row, room) {
    const ticket = ++filesRequestCount;
    row.dataset.filesTicket = String(ticket);
    const box = row.querySelector('.files');
    try {
      const data = await api('GET', roomPath(room, '/files'));
      if (row.dataset.filesTicket !== String(ticket) || box.hidden) return;
      renderFiles(box, (data && Array.isArray(data.files)) ? data.files : []);
    } catch (error) {
      if (error === LEFT_FOR_LOGIN) return;
      if (row.dataset.filesTicket !== String(ticket) || box.hidden) return;
      const note = document.createElement('p');
      note.className = 'files-note';
      note.textContent = `文件列表读取失败：${error.message}`;
      box.replaceChildren(note);
    }
  }

  function renderFiles(box, files) {
    if (files.length === 0) {
      const note = document.createElement('p');
      note.className = 'files-note';
      note.textContent = '还没有录完的文件';
      box.replaceChildren(note);
      return;
    }
    const list = document.createElement('ul');
    for (const file of files) {
      const item = document.createElement('li');
      const link = document.createElement('a');
      link.className = 'file-link';
      link.href = String(file.url);
      link.download = String(file.name || '');
      link.textContent = String(file.name || file.url);
      const meta = document.createElement('span');
      meta.className = 'file-meta';
      meta.textContent = `${formatBytes(file.bytes)} · ${formatDuration(file.seconds)}`;
      item.append(link, meta);
      list.appendChild(item);
    }
    box.replaceChildren(list);
  }

  // Live updates

  function setConnected(up) {
    connection.textContent = up ? '已连接' : '连接中断，重连中…';
    connection.classList.toggle('up', up);
    connection.classList.toggle('down', !up);
  }

  function parse(event) {
    try {
      return JSON.parse(event.data);
    } catch (_) {
      return null;
    }
  }

  let source = null;
  let retryDelay = 1000;

  function connect() {
    source = new EventSource('/api/events');
    source.addEventListener('rooms', (event) => {
      const data = parse(event);
      if (!data) return;
      setConnected(true);
      retryDelay = 1000;
      replaceRooms(Array.isArray(data.rooms) ? data.rooms : []);
      showProblem(data.problem);
    });
    source.addEventListener('room', (event) => {
      const data = parse(event);
      if (data) upsertRoom(data);
    });
    source.addEventListener('removed', (event) => {
      const data = parse(event);
      if (data && data.room !== undefined) dropRoom(String(data.room));
    });
    source.addEventListener('files', (event) => {
      const data = parse(event);
      if (!data || data.room === undefined) return;
      const row = rows.get(String(data.room));
      if (row && isFilesOpen(row)) loadFiles(row, row.dataset.room);
    });
    source.addEventListener('error', () => {
      setConnected(false);
      // The browser retries a dropped stream by itself, but gives up for good on an answer
      // that is not an event stream, a 401 among them: ask the API why, then start again.
      if (source.readyState === EventSource.CLOSED) {
        source.close();
        window.setTimeout(reconnect, retryDelay);
        retryDelay = Math.min(retryDelay * 2, 30000);
      }
    });
  }

  async function reconnect() {
    try {
      await api('GET', '/api/rooms');
    } catch (error) {
      if (error === LEFT_FOR_LOGIN) return;
    }
    connect();
  }

  connect();
})();
