-- Runs inside Ardour 7's headless Lua session (ardour7-lua). Two modes, each a fresh process:
--
--   mode=create  a new session on the "None (Dummy)" audio backend, one stereo track monitoring
--                the backend's sine input, the plug-in inserted; every parameter listed; some set
--                through their controls, some played back from automation lines while the
--                transport rolls; the level after the plug-in measured; the values written to a
--                file; the session saved.
--   mode=reload  the saved session loaded again; every value compared with the file; a snapshot
--                saved, so the caller can compare the plug-in's state before and after.
--
-- Arguments are key=value: mode, dir (session folder), name (snapshot), format (vst3|lv2),
-- id (the plug-in's unique id: VST3 class id or LV2 URI), values (file), roll (seconds),
-- set=NAME@FRACTION and automate=NAME@FRACTION (repeatable; FRACTION of the parameter's range).
-- Every line for the caller starts with "@@ "; a failure is "@@ FAIL ..."; the last line is
-- "@@ DONE <mode>" when everything passed.

local args = { set = {}, automate = {} }
for _, a in ipairs(arg) do
  local k, v = a:match("^([%w_]+)=(.*)$")
  assert(k, "argument without '=': " .. a)
  if k == "set" or k == "automate" then table.insert(args[k], v) else args[k] = v end
end

local RATE = 48000
local ROLL = tonumber(args.roll or "2")
local problems = 0

local function say(fmt, ...) print("@@ " .. string.format(fmt, ...)) end
local function problem(fmt, ...) problems = problems + 1; say("FAIL " .. fmt, ...) end
local function clock() return ARDOUR.LuaAPI.monotonic_time() / 1e6 end

local function plugin_type()
  if args.format == "lv2" then return ARDOUR.PluginType.LV2 end
  return ARDOUR.PluginType.VST3
end

local function start_engine()
  local config = ARDOUR.config()
  config:set_hide_dummy_backend(false)
  if args.format == "vst3" and args.pluginpath ~= nil then
    -- Ardour looks for VST3 bundles only in its standard folders and this path; discovery runs
    -- once, when the engine starts.
    config:set_plugin_path_vst3(args.pluginpath)
  end
  local backend = AudioEngine:set_backend("None (Dummy)", "", "")
  assert(not backend:isnil(), "the Dummy audio backend is missing")
  AudioEngine:set_device_name("Sine Wave")
end

-- Parameter controls of the inserted plug-in: VST3 parameters are plug-in controls; LV2 parameters
-- of this plug-in are properties (patch:writable), which Ardour gives controls of their own.
local PLUGIN_PARAMETER = ARDOUR.AutomationType.PluginAutomation
local PLUGIN_PROPERTY = 8   -- Evoral parameter type of LV2 properties in Ardour 7 (no Lua name)

local function parameters(insert)
  local automatable = insert:to_automatable()
  local list = {}
  for p in automatable:all_automatable_params():iter() do
    local kind = p:type()
    if kind == PLUGIN_PARAMETER or kind == PLUGIN_PROPERTY then
      local c = automatable:automation_control(p, false)
      if not c:isnil() and c:name() ~= "hidden" then
        local d = c:desc()
        local name = (d.label ~= nil and d.label ~= "") and d.label or c:name()
        list[#list + 1] = {
          key = string.format("%d:%d", kind, p:id()), name = name, control = c,
          lower = d.lower, upper = d.upper, toggled = d.toggled, enumeration = d.enumeration,
          integer = d.integer_step, value = c:get_value(),
        }
      end
    end
  end
  table.sort(list, function(a, b) return a.key < b.key end)
  return list
end

local function refresh(params)
  for _, p in ipairs(params) do p.value = p.control:get_value() end
end

local function list_parameters(tag, params)
  say("%s: %d parameters", tag, #params)
  for _, p in ipairs(params) do
    local kind = p.toggled and "toggle" or (p.enumeration and "list" or (p.integer and "integer" or "continuous"))
    say("param %s\t%s\t%.6g..%.6g\t%s\t%.9g", p.key, p.name, p.lower, p.upper, kind, p.value)
  end
end

local function find(params, name)
  for _, p in ipairs(params) do if p.name == name then return p end end
  return nil
end

-- NAME@FRACTION -> parameter, value in the parameter's own units (whole numbers stay whole).
local function target(params, spec)
  local name, fraction = spec:match("^(.*)@([%d.]+)$")
  assert(name, "expected NAME@FRACTION, got " .. spec)
  local p = find(params, name)
  if not p then problem("no parameter named '%s'", name); return nil end
  local v = p.lower + tonumber(fraction) * (p.upper - p.lower)
  if p.toggled then v = (tonumber(fraction) >= 0.5) and p.upper or p.lower end
  if p.integer or p.enumeration then v = math.floor(v + 0.5) end
  return p, v
end

local function close(a, b, range)
  return math.abs(a - b) <= math.max(1e-4, 1e-5 * math.abs(range))
end

-- The plug-in binaries this process has mapped: every file inside a VST3 or LV2 bundle, by the path
-- the kernel gives (links resolved). The caller checks that each lies in the bundle under test, so a
-- copy installed in a standard folder cannot stand in for it.
local function report_binaries()
  local seen = {}
  for line in io.lines("/proc/self/maps") do
    local path = line:match("^%S+%s+%S+%s+%S+%s+%S+%s+%S+%s+(/.+)$")
    if path and (path:find("%.vst3/") or path:find("%.lv2/")) and not seen[path] then
      seen[path] = true
      say("binary\t%s", path)
    end
  end
  if next(seen) == nil then problem("no plug-in binary is mapped into this process") end
end

local function peak_after(track, seconds)
  local meter, peak, stop = track:peak_meter(), -math.huge, clock() + seconds
  repeat
    ARDOUR.LuaAPI.usleep(40000)
    for ch = 0, 1 do peak = math.max(peak, meter:meter_level(ch, ARDOUR.MeterType.MeterPeak)) end
  until clock() >= stop
  return peak
end

local function create()
  start_engine()
  assert(create_session(args.dir, args.name, RATE), "cannot create a session in " .. args.dir)

  local info = nil
  for p in ARDOUR.LuaAPI.list_plugins():iter() do
    if p.type == plugin_type() and p.unique_id == args.id then info = p end
  end
  if not info then error("Ardour does not list the plug-in " .. args.id) end
  say("found\t%s\t%s\t%s\tin %d out %d", info.name, info.creator, info.category,
      info.n_inputs:n_audio(), info.n_outputs:n_audio())
  if args.expect_name and info.name ~= args.expect_name then problem("listed as '%s'", info.name) end
  if args.expect_maker and info.creator ~= args.expect_maker then problem("made by '%s'", info.creator) end
  if info.n_inputs:n_audio() ~= 2 or info.n_outputs:n_audio() ~= 2 then problem("not stereo in and out") end

  local tracks = Session:new_audio_track(2, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                         ARDOUR.TrackMode.Normal, true, false)
  assert(tracks:size() == 1, "cannot add a track")
  local track = tracks:front()
  track:monitoring_control():set_value(ARDOUR.MonitorChoice.MonitorInput, PBD.GroupControlDisposition.NoGroup)

  local processor = ARDOUR.LuaAPI.new_plugin(Session, args.id, plugin_type(), "")
  assert(not processor:isnil(), "the plug-in could not be instantiated")
  assert(track:add_processor_by_index(processor, 0, nil, true) == 0, "cannot insert the plug-in")
  local insert = processor:to_insert()
  say("inserted\t%s", insert:plugin(0):name())
  report_binaries()
  ARDOUR.LuaAPI.usleep(500000)   -- a few cycles, in which the plug-in reports its values to the host

  local params = parameters(insert)
  list_parameters("initial", params)

  for _, spec in ipairs(args.set) do
    local p, v = target(params, spec)
    if p then
      p.control:set_value(v, PBD.GroupControlDisposition.NoGroup)
      local now = p.control:get_value()
      say("set\t%s\t%.9g\t%.9g", p.name, v, now)
      if not close(now, v, p.upper - p.lower) then problem("%s did not take %.6g (holds %.6g)", p.name, v, now) end
    end
  end

  local automated = {}
  for _, spec in ipairs(args.automate) do
    local p, v = target(params, spec)
    if p then
      local c = p.control
      local line = c:alist()
      line:clear_list()
      line:add(Temporal.timepos_t(0), v, false, true)
      line:add(Temporal.timepos_t(math.floor((ROLL + 30) * RATE)), v, false, true)
      c:set_automation_state(ARDOUR.AutoState.Play)
      automated[#automated + 1] = { p = p, v = v, c = c }
    end
  end

  local before = Session:transport_sample()
  Session:request_roll(ARDOUR.TransportRequestSource.TRS_UI)
  local peak = peak_after(track, ROLL)
  local rolled = Session:transport_rolling()
  Session:request_stop(false, false, ARDOUR.TransportRequestSource.TRS_UI)
  ARDOUR.LuaAPI.usleep(300000)
  local moved = Session:transport_sample() - before
  say("rolled\t%d samples\tpeak %s dBFS", moved, peak == -math.huge and "-inf" or string.format("%.1f", peak))
  if not rolled or moved <= 0 then problem("the transport did not roll") end
  if peak == -math.huge or peak < -60 then problem("no signal after the plug-in (peak %s)", tostring(peak)) end

  for _, a in ipairs(automated) do
    local now = a.c:get_value()
    say("automated\t%s\t%.9g\t%.9g", a.p.name, a.v, now)
    if not close(now, a.v, a.p.upper - a.p.lower) then
      problem("automation of %s did not reach the plug-in (line %.6g, holds %.6g)", a.p.name, a.v, now)
    end
    a.c:set_automation_state(ARDOUR.AutoState.Off)   -- the saved value is then the one it reached
  end

  refresh(params)
  list_parameters("final", params)
  local f = assert(io.open(args.values, "w"))
  for _, p in ipairs(params) do f:write(string.format("%s\t%.9g\t%.9g\n", p.name, p.value, p.upper - p.lower)) end
  f:close()

  assert(Session:save_state("", false, false, false, false, false) == 0, "cannot save the session")
  say("saved\t%s/%s.ardour", args.dir, args.name)
  close_session()
end

local function reload()
  start_engine()
  assert(load_session(args.dir, args.name), "cannot load the session in " .. args.dir)
  local route = Session:route_by_name("Guitar")
  assert(not route:isnil(), "the track is gone after reloading")
  local processor = route:nth_plugin(0)
  assert(not processor:isnil(), "the plug-in is gone after reloading")
  report_binaries()
  ARDOUR.LuaAPI.usleep(500000)
  local params = parameters(processor:to_insert())
  list_parameters("reloaded", params)

  if args.format == "lv2" then
    -- The framework answers no property request, and Ardour 7.3 keeps no property values in the
    -- session: its LV2 property controls start at 0 whatever the plug-in holds, also after the
    -- plug-in told them (Ardour keeps what it hears to itself; Lua cannot read it). The plug-in's
    -- own restored state is compared by the caller instead; tests/host/jalv/check.sh checks that a
    -- host hears every value.
    say("restored\t(LV2: Ardour's property controls do not show the plug-in's values; state compared instead)")
    assert(Session:save_state("reloaded", false, false, false, false, false) == 0, "cannot save the snapshot")
    say("saved\t%s/reloaded.ardour", args.dir)
    close_session()
    return
  end

  local compared, equal = 0, 0
  for line in io.lines(args.values) do
    local name, value, range = line:match("^(.-)\t([^\t]+)\t([^\t]+)$")
    if name then
      compared = compared + 1
      local p = find(params, name)
      if not p then problem("%s is missing after reloading", name)
      elseif not close(p.value, tonumber(value), tonumber(range)) then
        problem("%s was saved as %.9g and reloaded as %.9g", name, tonumber(value), p.value)
      else equal = equal + 1 end
    end
  end
  say("restored\t%d of %d", equal, compared)
  if compared == 0 then problem("no saved values to compare") end

  assert(Session:save_state("reloaded", false, false, false, false, false) == 0, "cannot save the snapshot")
  say("saved\t%s/reloaded.ardour", args.dir)
  close_session()
end

if args.mode == "create" then create()
elseif args.mode == "reload" then reload()
else error("mode must be create or reload") end

if problems > 0 then error(string.format("%d problem(s)", problems)) end
say("DONE %s", args.mode)
