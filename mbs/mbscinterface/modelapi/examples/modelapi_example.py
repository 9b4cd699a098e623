"""A model through the C model interface from Python, with ctypes.

    python3 modelapi_example.py <path of libmodelapi.so> <model.tvs>

Creates the model, solves it, prints the time and the position of the first body at every
stored frame, changes a parameter and solves again, and deletes the model. Exit code 0 on
success.
"""
import ctypes
import sys


def main(library_path, model_path):
    api = ctypes.CDLL(library_path)
    text = ctypes.create_string_buffer(512)
    model_id = ctypes.c_int(-1)
    ok = ctypes.c_int(0)

    api.createTalveroModel(model_path.encode(), b"FILE", ctypes.byref(model_id), text)
    if model_id.value < 0:
        print("createTalveroModel failed:", text.value.decode(), file=sys.stderr)
        return 1
    api.setModelAsActiv(ctypes.byref(model_id), ctypes.byref(ok))
    api.computeInitialConditions(ctypes.byref(ok))
    api.solveEoM(ctypes.byref(ok))
    if ok.value != 1:
        api.getModelErrorString(text, ctypes.byref(ok))
        print("solveEoM failed:", text.value.decode(), file=sys.stderr)
        return 1

    # the eight size figures, in the order of ModelInfo
    infos = [ctypes.c_int(0) for _ in range(8)]
    api.getModelInfos(*[ctypes.byref(i) for i in infos])
    body_states = infos[1].value

    count = ctypes.c_int(0)
    api.getNumberOfSolutionTimeSteps(ctypes.byref(count))
    states = (ctypes.c_double * body_states)()
    time = ctypes.c_double(0.0)
    for k in range(1, count.value + 1):
        index = ctypes.c_uint(k)
        api.getStatesViaTimeIndexOfSolverResult(ctypes.byref(index), ctypes.byref(time), states)
        print("%.6f %.12E %.12E %.12E" % (time.value, states[0], states[1], states[2]))
    last_y = states[1]

    # a stronger push moves the body further sideways
    kind = ctypes.c_int(2)
    value = ctypes.c_double(2.0)
    points = ctypes.c_int(0)
    api.modifyDataObject(b"push", ctypes.byref(kind), ctypes.byref(value), ctypes.byref(points),
                         None, None, ctypes.byref(ok))
    if ok.value != 1:
        print("modifyDataObject failed", file=sys.stderr)
        return 1
    api.solveEoM(ctypes.byref(ok))
    api.getStatesViaTimeIndexOfSolverResult(ctypes.byref(index), ctypes.byref(time), states)
    print("push 2.0: y = %.12E" % states[1])
    if ok.value != 1 or not states[1] > last_y:
        print("the stronger push did not move the body further", file=sys.stderr)
        return 1

    api.deleteTalveroModel(ctypes.byref(model_id), ctypes.byref(ok))
    return 0 if ok.value == 1 else 1


if __name__ == "__main__":
    if len(sys.argv) != 3:
        print(__doc__, file=sys.stderr)
        sys.exit(1)
    sys.exit(main(sys.argv[1], sys.argv[2]))
