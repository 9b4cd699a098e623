#pragma once

/// Kind codes of the matrix pieces that a global model matrix assembles. nPhys is the number
/// of physical coordinates, nConstr the number of constraint rows (inner, then external).
///   101-111: physical rows x physical columns (block class 1)
///   201-202: physical rows x constraint columns (block class 2)
///   301-302: constraint rows x physical columns (block class 3)
enum MBS_MatrixPieceKind : unsigned {
  MBS_Kind_MassMatrix = 101,      ///< M, each body's diagonal block
  MBS_Kind_MQdd_q = 102,          ///< d(M(q) qdd)/dq
  MBS_Kind_Qvv_q = 103,           ///< dQv/dq of the quadratic-velocity vector
  MBS_Kind_Qvv_qd = 104,          ///< dQv/dqd
  MBS_Kind_InnerCqTLe_q = 105,    ///< d(C_q^T lambda)/dq of the bodies' inner constraints
  MBS_Kind_Kq_q = 106,            ///< flexible stiffness d(K q)/dq
  MBS_Kind_Dqd_qd = 107,          ///< flexible damping d(D qd)/dqd
  MBS_Kind_Qe_q = 108,            ///< applied forces dQ/dq, one piece per body pair
  MBS_Kind_Qe_qd = 109,           ///< applied forces dQ/dqd, one piece per body pair
  MBS_Kind_CqTLe_q = 110,         ///< external constraints d(C_q^T lambda)/dq, per body pair
  MBS_Kind_ABar4KinSolver = 111,  ///< kinematic-solver matrix of a rigid body
  MBS_Kind_CqT = 201,             ///< C_q^T
  MBS_Kind_CqTdT = 202,           ///< time derivative of C_q^T
  MBS_Kind_Cq = 301,              ///< C_q, the C_q^T pieces placed transposed
  MBS_Kind_CqdT = 302             ///< time derivative of C_q
};
