-- The window tests' session: Velmora in the given format on the track "Source", as the DAW tests
-- make it, and its program automated to play REVERB from the start and ECHO from one second on,
-- so that Ardour changes a parameter while the transport rolls.
-- Arguments: library folder format
local daw = dofile (arg[1])
local folder, format = arg[2], arg[3]
local rate = 48000
local reverb, echo = 0, 4
local program_count = 6

-- The program's automation control: the VST3's first parameter (its value normalised), or the
-- LV2's property "program" (its value as is).
local function program_control (insert)
	local automatable = insert:to_automatable ()
	for parameter in automatable:all_automatable_params ():iter () do
		local control = automatable:automation_control (parameter, false)
		if format == "LV2" and control:name ():match (":program$") then
			return control, function (value) return value end
		end
		if format == "VST3" and parameter:type () == ARDOUR.AutomationType.PluginAutomation and parameter:id () == 0 then
			return control, function (value) return value / (program_count - 1) end
		end
	end
	error ("Velmora has no program control")
end

daw.step (function ()
	daw.new_session (folder, rate)
	local insert = daw.add_velmora (daw.record_source (0), format)
	local control, internal = program_control (insert)
	daw.report ("program control", control:name ())
	local list = control:alist ()
	list:add (Temporal.timepos_t (0), internal (reverb), false, true)
	list:add (Temporal.timepos_t (rate), internal (echo), false, true)
	control:set_automation_state (ARDOUR.AutoState.Play)
	daw.pause (0.3)
	daw.report_values (insert, format)
	daw.save ()
end)
