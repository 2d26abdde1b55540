-- Shared by the scenario scripts: Ardour on its Dummy engine, a session, Velmora on a stereo track,
-- and lines for the test to read, each "velmora KEY VALUE...".
local daw = {}

function daw.report (...)
	print ("velmora " .. table.concat ({...}, " "))
end

local function start_engine ()
	assert (AudioEngine:set_backend ("None (Dummy)", "", ""), "the Dummy engine did not start")
end

function daw.new_session (folder, rate)
	start_engine ()
	assert (create_session (folder, "daw", rate), "no session created in " .. folder)
	daw.report ("block", Session:get_block_size ())
end

function daw.open_session (folder)
	start_engine ()
	assert (load_session (folder, "daw"), "the session in " .. folder .. " did not open")
	daw.report ("block", Session:get_block_size ())
end

function daw.save ()
	assert (Session:save_state ("", false, false, false, false, false) == 0, "the session was not saved")
end

-- Runs a step's body and ends the process without Ardour's own teardown of the session (7.3:
-- after an export its heap may be corrupt). The engine stops first: an exit while it runs has
-- Ardour's exit handlers free what its audio thread still uses (with an LV2, lilv's world), and
-- about every second step crashed so.
function daw.step (body)
	local ok, failure = xpcall (body, debug.traceback)
	if ok then
		daw.report ("done")
	else
		print ("Error: " .. tostring (failure))
	end
	io.stdout:flush ()
	AudioEngine:stop (false)
	os.exit (ok and 0 or 1)
end

function daw.pause (seconds)
	ARDOUR.LuaAPI.usleep (math.floor (seconds * 1000000))
end

local function source_track ()
	return Session:route_by_name ("Source"):to_track ()
end

local function source_length ()
	for region in source_track ():playlist ():region_list ():iter () do
		return region:length ():samples ()
	end
	error ("the source track has no region")
end

-- Without its window Ardour cannot import a file, so the source track records silence from the
-- Dummy engine; the test writes its signal over the take's files afterwards.
function daw.record_source (seconds)
	local track = Session:new_audio_track (2, 2, nil, 1, "Source", ARDOUR.PresentationInfo.max_order, ARDOUR.TrackMode.Normal, true):front ()
	if seconds <= 0 then
		return track
	end
	track:rec_enable_control ():set_value (1, PBD.GroupControlDisposition.NoGroup)
	Session:maybe_enable_record (false)
	Session:request_roll (ARDOUR.TransportRequestSource.TRS_UI)
	daw.pause (seconds)
	Session:request_stop (false, false, ARDOUR.TransportRequestSource.TRS_UI)
	daw.pause (0.3)
	Session:disable_record (false, false)
	track:rec_enable_control ():set_value (0, PBD.GroupControlDisposition.NoGroup)
	daw.report ("length", source_length ())
	return track
end

local plugin_types = { VST3 = ARDOUR.PluginType.VST3, LV2 = ARDOUR.PluginType.LV2 }

function daw.add_velmora (track, format)
	local processor = ARDOUR.LuaAPI.new_plugin (Session, "Velmora", plugin_types[format], "")
	assert (not processor:isnil (), "Ardour does not know Velmora as " .. format)
	assert (track:add_processor_by_index (processor, 0, nil, true) == 0, "Velmora did not go on the track")
	return processor:to_insert ()
end

function daw.velmora ()
	return source_track ():nth_plugin (0):to_insert ()
end

-- Ardour's Lua knows no PluginPropertyAutomation (7.3) and has no URID map: the LV2's patch
-- properties are found among the insert's parameters, named "property-<plugin URI>:<symbol>".
local plugin_property_automation = 8

local function properties (insert)
	local found = {}
	for parameter in insert:to_automatable ():all_automatable_params ():iter () do
		if parameter:type () == plugin_property_automation then
			local control = insert:to_automatable ():automation_control (parameter, false)
			found[control:name ():match (":([^:]+)$")] = control
		end
	end
	return found
end

-- A setting is "key=value": for the VST3 the parameter's index and normalised value, for the
-- LV2 the property's symbol and its value in the parameter's own unit.
function daw.apply (insert, format, settings)
	local lv2_properties = format == "LV2" and properties (insert) or nil
	for _, setting in ipairs (settings) do
		local key, value = setting:match ("^([^=]+)=(.+)$")
		if lv2_properties then
			assert (lv2_properties[key], "no LV2 property " .. key)
			lv2_properties[key]:set_value (tonumber (value), PBD.GroupControlDisposition.NoGroup)
		else
			ARDOUR.LuaAPI.set_plugin_insert_param (insert, tonumber (key), tonumber (value))
		end
	end
end

-- What the host holds: each VST3 parameter's normalised value, or each LV2 property's value and
-- the default Ardour read from the plug-in's description.
function daw.report_values (insert, format)
	if format == "LV2" then
		for symbol, control in pairs (properties (insert)) do
			daw.report ("property", symbol, control:get_value (), control:normal ())
		end
		return
	end
	local plugin = insert:plugin (0)
	for index = 0, plugin:parameter_count () - 1 do
		daw.report ("parameter", index, ARDOUR.LuaAPI.get_plugin_insert_param (insert, index, false), plugin:parameter_label (index))
	end
end

function daw.report_latency (insert)
	daw.report ("latency", insert:signal_latency ())
end

function daw.report_presets (insert)
	for preset in insert:plugin (0):get_info ():get_presets (false):iter () do
		daw.report ("preset", preset.label)
	end
end

function daw.load_preset (insert, label)
	local plugin = insert:plugin (0)
	local preset = plugin:preset_by_label (label)
	assert (preset, "Ardour lists no preset " .. label)
	daw.report ("loading", label)
	io.stdout:flush ()
	assert (plugin:load_preset (preset), "Ardour did not load " .. label)
end

-- The source region's length, through the master bus, as 32-bit float WAV at the session's rate.
function daw.export (folder, preset_id)
	local export = Session:simple_export ()
	export:set_folder (folder)
	export:set_name ("export")
	assert (export:set_preset (preset_id), "Ardour has no export preset " .. preset_id)
	export:set_range (0, source_length ())
	assert (export:run_export (), "the export failed")
	daw.report ("exported", folder)
end

return daw
